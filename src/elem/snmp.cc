// SNMP trap and group sections: whole texts, given or rendered, kept once as keys of a
// target element that the operations create when it is missing.
#include "acfg/snmp.h"

#include "acfg/trace.h"
#include "elem/elem_internal.h"
#include "render/slot.h"
#include "trace/trace.h"

namespace {

// Points the tree's default uuid at the target component for the length of one call, as
// the key and rendering operations work on the default uuid's elements.
class DefaultUuidScope {
 public:
  DefaultUuidScope(acfg_service_info *hdl, uint32_t uuid) : hdl_(hdl), saved_(hdl->uuid) {
    hdl->uuid = uuid;
  }
  ~DefaultUuidScope() { hdl_->uuid = saved_; }
  DefaultUuidScope(const DefaultUuidScope &) = delete;
  DefaultUuidScope &operator=(const DefaultUuidScope &) = delete;

 private:
  acfg_service_info *hdl_;
  uint32_t saved_;
};

// Creates the target element when missing; an element that is there is the usual case.
// The default uuid to restore is read afterwards, so that a default of 0 that the new
// element has set stays set.
uint32_t text_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id, uint32_t elem_arg,
                  const char *text) {
  acfg_elem_add(hdl, uuid, elem_id, elem_arg);
  acfg_elem_info *elem = nullptr;
  const uint32_t found = acfg_elem_info_search(hdl, uuid, elem_id, &elem);
  if (found != ACFG_OK) return found;
  const DefaultUuidScope scope(hdl, uuid);
  return acfg::key_add_with_lines(hdl, elem_id, text, text);
}

uint32_t rendered_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id, uint32_t elem_arg,
                      acfg_tlv_hdl **slot) {
  if (slot != nullptr && *slot != nullptr) acfg_elem_add(hdl, uuid, elem_id, elem_arg);
  const DefaultUuidScope scope(hdl, uuid);
  return acfg::render_slot(hdl, elem_id, slot, 0, nullptr, [&](const char *text) {
    return acfg::key_add_with_lines(hdl, elem_id, text, text);
  });
}

}  // namespace

uint32_t acfg_snmp_trap_config_str_add(acfg_service_info *hdl, const char *text) {
  if (hdl == nullptr || text == nullptr) return ACFG_E_INVALID;
  acfg_trace("ACFG:(acfg_elem_snmp_trap_config_add_indent) snmp trap:%s", text);
  return text_add(hdl, ACFG_SNMP_TRAP_UUID, ACFG_SNMP_TRAP_ELEM_ID, ACFG_SNMP_TRAP_ELEM_ARG, text);
}

uint32_t acfg_snmp_trap_config_tlv_add(acfg_service_info *hdl, acfg_tlv_hdl **slot) {
  if (hdl == nullptr) return ACFG_E_INVALID;
  return rendered_add(hdl, ACFG_SNMP_TRAP_UUID, ACFG_SNMP_TRAP_ELEM_ID, ACFG_SNMP_TRAP_ELEM_ARG,
                      slot);
}

uint32_t acfg_elem_group_config_str_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                        uint32_t elem_arg, const char *text) {
  if (hdl == nullptr || text == nullptr) return ACFG_E_INVALID;
  acfg_trace("ACFG:(acfg_elem_group_config_str_add) str:%s", text);
  return text_add(hdl, uuid, elem_id, elem_arg, text);
}

uint32_t acfg_elem_group_config_tlv_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                        uint32_t elem_arg, acfg_tlv_hdl **slot) {
  if (hdl == nullptr) return ACFG_E_INVALID;
  return rendered_add(hdl, uuid, elem_id, elem_arg, slot);
}
