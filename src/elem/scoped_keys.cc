// Scoped sections: the opening lines of VLAN, VLAN configuration, VDC, interface and VRF
// sections, registered as keys or used as keys of gathered text.
#include <cstdlib>
#include <cstring>

#include "acfg/elem.h"
#include "elem/elem_internal.h"
#include "elem/key_line.h"
#include "trace/trace.h"

namespace {

using acfg::KeyLine;

constexpr int32_t kVlanMin = 1, kVlanMax = 4095;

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

// Adds line as a key of elem with (id, lines), traced under the public function's name
// and the kind of key.
uint32_t traced_key_add(acfg_elem_info *elem, const char *function, const char *kind,
                        const char *line, uint32_t id, const char *lines) {
  acfg_trace("ACFG:(%s) %s key:%s", function, kind, line);
  return acfg::key_add_to_elem(elem, line, id, lines, std::strlen(lines));
}

// The VLAN and VLAN-configuration keys: the element is looked up first, then the number
// checked; the key carries the number as its id and gathers no lines.
uint32_t vlan_key_add(acfg_service_info *hdl, uint32_t elem_id, int32_t vlan, const char *function,
                      KeyLine (*line_of)(int32_t)) {
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  if (!vlan_in_range(vlan, elem_id)) return ACFG_E_RANGE;
  return traced_key_add(elem, function, "vlan", line_of(vlan).text, static_cast<uint32_t>(vlan),
                        "");
}

// The key string forms: the key line traced under the public function's name, then the
// text gathered under it.
uint32_t traced_key_str_add(acfg_service_info *hdl, uint32_t elem_id, const char *function,
                            const char *kind, const KeyLine &line, const char *text,
                            uint32_t level) {
  acfg_trace("ACFG:(%s) %s key:%s", function, kind, line.text);
  return acfg_elem_key_str_add_indent(hdl, elem_id, line.text, text, level);
}

}  // namespace

// ---- Keys --------------------------------------------------------------------------

uint32_t acfg_elem_vlan_key_add_indent(acfg_service_info *hdl, uint32_t elem_id, int32_t vlan) {
  return vlan_key_add(hdl, elem_id, vlan, "acfg_elem_vlan_key_add_indent", acfg::vlan_key_line);
}

uint32_t acfg_elem_vlan_config_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                              int32_t vlan) {
  return vlan_key_add(hdl, elem_id, vlan, "acfg_elem_vlan_config_key_add_indent",
                      acfg::vlan_config_key_line);
}

uint32_t acfg_elem_vdc_key_add_indent(acfg_service_info *hdl, uint32_t elem_id, int32_t vdc,
                                      const char *text) {
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  return traced_key_add(elem, "acfg_elem_vdc_key_add_indent", "vdc", acfg::vdc_key_line(vdc).text,
                        0, or_empty(text));
}

uint32_t acfg_elem_ifindex_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                          uint32_t ifindex, const char *text) {
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  return traced_key_add(elem, "acfg_elem_ifindex_key_add_indent", "ifindex",
                        acfg::interface_key_line(ifindex).text, 0, or_empty(text));
}

uint32_t acfg_elem_vrf_key_add_indent(acfg_service_info *hdl, uint32_t elem_id, const char *vrf) {
  if (vrf == nullptr) return ACFG_E_INVALID;
  const VrfKeyLine line(vrf);
  if (line.text == nullptr) return ACFG_E_NOMEM;
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  return traced_key_add(elem, "acfg_elem_vrf_key_add_indent", "vrf", line.text, 0, line.text);
}

// ---- Key strings -------------------------------------------------------------------

uint32_t acfg_elem_vlan_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id, int32_t vlan,
                                           const char *text, uint32_t level) {
  return traced_key_str_add(hdl, elem_id, "acfg_elem_vlan_key_str_add_indent", "vlan",
                            acfg::vlan_key_line(vlan), text, level);
}

uint32_t acfg_elem_vlan_config_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                  int32_t vlan, const char *text, uint32_t level) {
  return traced_key_str_add(hdl, elem_id, "acfg_elem_vlan_config_key_str_add_indent", "vlan",
                            acfg::vlan_config_key_line(vlan), text, level);
}

uint32_t acfg_elem_vdc_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id, int32_t vdc,
                                          const char *text, uint32_t level) {
  return traced_key_str_add(hdl, elem_id, "acfg_elem_vdc_key_str_add_indent", "vdc",
                            acfg::vdc_key_line(vdc), text, level);
}

uint32_t acfg_elem_ifindex_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                              uint32_t ifindex, const char *text, uint32_t level) {
  return traced_key_str_add(hdl, elem_id, "acfg_elem_ifindex_key_str_add_indent", "ifindex",
                            acfg::interface_key_line(ifindex), text, level);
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
