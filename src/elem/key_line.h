// Key lines: the opening lines of VLAN, VLAN configuration, VDC and interface sections,
// formatted as the key tables hold them.
//
// Each line is formatted into a buffer that holds the longest line of its form, so no key
// is ever cut: a cut line would lose its newline and turn into another key.
#ifndef ACFG_SRC_ELEM_KEY_LINE_H
#define ACFG_SRC_ELEM_KEY_LINE_H

#include <cstddef>
#include <cstdint>

namespace acfg {

// The room given to ifindex_to_name, terminator included.
constexpr uint32_t kIfnameLimit = 127;

// "interface ", a name of the whole limit (even one the platform left unterminated),
// "\n" and NUL; the numbered forms need far less.
constexpr size_t kKeyLineMax = sizeof("interface \n") + kIfnameLimit;

struct KeyLine {
  char text[kKeyLineMax];
};

// "vlan <vlan>\n", "vlan configuration <vlan>\n" and "vdc <vdc>\n", the number in decimal
// as the caller gave it.
KeyLine vlan_key_line(int32_t vlan);
KeyLine vlan_config_key_line(int32_t vlan);
KeyLine vdc_key_line(int32_t vdc);

// "interface <name>\n" with the platform's name of ifindex.
KeyLine interface_key_line(uint32_t ifindex);

}  // namespace acfg

#endif
