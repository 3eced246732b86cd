// Natural ordering of names such as interface names: runs of digits compare by their
// numeric value, so Ethernet1/2 comes before Ethernet1/10, and letters regardless of case,
// so loopback2 comes before Vlan20.
#ifndef ACFGCTL_NATURAL_ORDER_H
#define ACFGCTL_NATURAL_ORDER_H

#include <string_view>

namespace acfgctl {

// Negative, 0 or positive as a sorts before, with or after b. Runs of digits compare by
// value, ASCII letters as their lower case, and other bytes as unsigned bytes. Names equal
// in that sense ("eth01" and "eth1", "Vlan1" and "vlan1") are told apart by their bytes,
// so the order is total and sorting is stable.
int natural_compare(std::string_view a, std::string_view b);

// An ASCII letter as its lower case, any other byte as it is, as an unsigned byte.
inline unsigned char folded(char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

inline bool natural_less(std::string_view a, std::string_view b) {
  return natural_compare(a, b) < 0;
}

}  // namespace acfgctl

#endif
