// Scoped sections: the opening lines of VLAN, VLAN configuration, VDC, interface and VRF
// sections, registered as keys or used as keys of gathered text.
//
// Key lines are formatted into buffers that hold the longest line of each form, so no
// key is ever cut: a cut line would lose its newline and turn into another key.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acfg/elem.h"
#include "elem/elem_internal.h"
#include "platform/cli_ifname.h"
#include "trace/trace.h"

namespace {

constexpr int32_t kVlanMin = 1, kVlanMax = 4095;

// The room given to ifindex_to_name, terminator included.
constexpr uint32_t kIfnameLimit = 127;

// "interface ", a name of the whole limit (even one the platform left unterminated),
// "\n" and NUL; the numbered forms need far less.
constexpr size_t kKeyLineMax = sizeof("interface \n") + kIfnameLimit;

struct KeyLine {
  char text[kKeyLineMax];
};

KeyLine key_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
KeyLine key_line(const char *format, ...) {
  KeyLine line{};
  va_list args;
  va_start(args, format);
  std::vsnprintf(line.text, sizeof line.text, format, args);
  va_end(args);
  return line;
}

KeyLine interface_key_line(uint32_t ifindex) {
  // One byte more than the limit and zeroed, so the name is terminated whatever the
  // platform writes within its limit.
  char name[kIfnameLimit + 1] = {};
  ifindex_to_name(name, kIfnameLimit, ifindex);
  return key_line("interface %s\n", name);
}

// "vrf " followed by a name of any length, on the heap; text is null when it cannot be
// allocated.
class VrfKeyLine {
 public:
  explicit VrfKeyLine(const char *name) {
    const size_t length = std::strlen(name);
    text = static_cast<char *>(std::malloc(sizeof kPrefix + length));
    if (text == nullptr) return;
    std::memcpy(text, kPrefix, sizeof kPrefix - 1);
    std::memcpy(text + sizeof kPrefix - 1, name, length + 1);
  }
  ~VrfKeyLine() { std::free(text); }
  VrfKeyLine(const VrfKeyLine &) = delete;
  VrfKeyLine &operator=(const VrfKeyLine &) = delete;

  char *text;

 private:
  static constexpr char kPrefix[] = "vrf ";
};

// The range check shared by the VLAN and VLAN-configuration keys, both of which report a
// refused number with the VLAN key's trace.
bool vlan_in_range(int32_t vlan, uint32_t elem_id) {
  if (vlan >= kVlanMin && vlan <= kVlanMax) return true;
  acfg_trace("ACFG:(acfg_elem_vlan_key_add_indent) vlan %d out of range for elem %d", vlan,
             elem_id);
  return false;
}

const char *or_empty(const char *text) {
  return text != nullptr ? text : "";
}

}  // namespace

// ---- Keys --------------------------------------------------------------------------

uint32_t acfg_elem_vlan_key_add_indent(acfg_service_info *hdl, uint32_t elem_id, int32_t vlan) {
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  if (!vlan_in_range(vlan, elem_id)) return ACFG_E_RANGE;
  const KeyLine line = key_line("vlan %d\n", vlan);
  acfg_trace("ACFG:(acfg_elem_vlan_key_add_indent) vlan key:%s", line.text);
  return acfg::key_add_to_elem(elem, line.text, static_cast<uint32_t>(vlan), "", 0);
}

uint32_t acfg_elem_vlan_config_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                              int32_t vlan) {
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  if (!vlan_in_range(vlan, elem_id)) return ACFG_E_RANGE;
  const KeyLine line = key_line("vlan configuration %d\n", vlan);
  acfg_trace("ACFG:(acfg_elem_vlan_config_key_add_indent) vlan key:%s", line.text);
  return acfg::key_add_to_elem(elem, line.text, static_cast<uint32_t>(vlan), "", 0);
}

uint32_t acfg_elem_vdc_key_add_indent(acfg_service_info *hdl, uint32_t elem_id, int32_t vdc,
                                      const char *text) {
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  const KeyLine line = key_line("vdc %d\n", vdc);
  acfg_trace("ACFG:(acfg_elem_vdc_key_add_indent) vdc key:%s", line.text);
  const char *lines = or_empty(text);
  return acfg::key_add_to_elem(elem, line.text, 0, lines, std::strlen(lines));
}

uint32_t acfg_elem_ifindex_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                          uint32_t ifindex, const char *text) {
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  const KeyLine line = interface_key_line(ifindex);
  acfg_trace("ACFG:(acfg_elem_ifindex_key_add_indent) ifindex key:%s", line.text);
  const char *lines = or_empty(text);
  return acfg::key_add_to_elem(elem, line.text, 0, lines, std::strlen(lines));
}

uint32_t acfg_elem_vrf_key_add_indent(acfg_service_info *hdl, uint32_t elem_id, const char *vrf) {
  if (vrf == nullptr) return ACFG_E_INVALID;
  const VrfKeyLine line(vrf);
  if (line.text == nullptr) return ACFG_E_NOMEM;
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  acfg_trace("ACFG:(acfg_elem_vrf_key_add_indent) vrf key:%s", line.text);
  return acfg::key_add_to_elem(elem, line.text, 0, line.text, std::strlen(line.text));
}

// ---- Key strings -------------------------------------------------------------------

uint32_t acfg_elem_vlan_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id, int32_t vlan,
                                           const char *text, uint32_t level) {
  const KeyLine line = key_line("vlan %d\n", vlan);
  acfg_trace("ACFG:(acfg_elem_vlan_key_str_add_indent) vlan key:%s", line.text);
  return acfg_elem_key_str_add_indent(hdl, elem_id, line.text, text, level);
}

uint32_t acfg_elem_vlan_config_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                  int32_t vlan, const char *text, uint32_t level) {
  const KeyLine line = key_line("vlan configuration %d\n", vlan);
  acfg_trace("ACFG:(acfg_elem_vlan_config_key_str_add_indent) vlan key:%s", line.text);
  return acfg_elem_key_str_add_indent(hdl, elem_id, line.text, text, level);
}

uint32_t acfg_elem_vdc_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id, int32_t vdc,
                                          const char *text, uint32_t level) {
  const KeyLine line = key_line("vdc %d\n", vdc);
  acfg_trace("ACFG:(acfg_elem_vdc_key_str_add_indent) vdc key:%s", line.text);
  return acfg_elem_key_str_add_indent(hdl, elem_id, line.text, text, level);
}

uint32_t acfg_elem_ifindex_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                              uint32_t ifindex, const char *text, uint32_t level) {
  const KeyLine line = interface_key_line(ifindex);
  acfg_trace("ACFG:(acfg_elem_ifindex_key_str_add_indent) ifindex key:%s", line.text);
  return acfg_elem_key_str_add_indent(hdl, elem_id, line.text, text, level);
}

uint32_t acfg_elem_vrf_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id, const char *vrf,
                                          const char *text, uint32_t level) {
  if (vrf == nullptr || text == nullptr) return ACFG_E_INVALID;
  const VrfKeyLine line(vrf);
  if (line.text == nullptr) return ACFG_E_NOMEM;
  acfg_trace("ACFG:(acfg_elem_vrf_key_str_add_indent) vrf key:%s", vrf);
  acfg_trace("ACFG:(acfg_elem_vrf_key_str_add_indent) vrf key str:%s", text);
  return acfg_elem_key_str_add_indent(hdl, elem_id, line.text, text, level);
}
