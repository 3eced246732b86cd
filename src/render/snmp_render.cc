// SNMP trap and group sections rendered from a command handle: the whole rendered text
// kept once as a key of a target element, created when the slot holds a handle.
#include "acfg/snmp.h"

#include "elem/elem_internal.h"
#include "render/slot.h"
#include "render/turn.h"

namespace {

uint32_t rendered_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id, uint32_t elem_arg,
                      acfg_tlv_hdl **slot, const char *operation) {
  const acfg::RenderTurn turn(operation);
  if (turn.refused()) return ACFG_E_BUSY;
  if (slot != nullptr && *slot != nullptr) acfg_elem_add(hdl, uuid, elem_id, elem_arg);
  const acfg::DefaultUuidScope scope(hdl, uuid);
  return acfg::render_slot(hdl, elem_id, slot, 0, nullptr, [&](const char *text) {
    return acfg::key_add_with_lines(hdl, elem_id, text, text);
  });
}

}  // namespace

uint32_t acfg_snmp_trap_config_tlv_add(acfg_service_info *hdl, acfg_tlv_hdl **slot) {
  if (hdl == nullptr) return ACFG_E_INVALID;
  return rendered_add(hdl, ACFG_SNMP_TRAP_UUID, ACFG_SNMP_TRAP_ELEM_ID, ACFG_SNMP_TRAP_ELEM_ARG,
                      slot, __func__);
}

uint32_t acfg_elem_group_config_tlv_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                        uint32_t elem_arg, acfg_tlv_hdl **slot) {
  if (hdl == nullptr) return ACFG_E_INVALID;
  return rendered_add(hdl, uuid, elem_id, elem_arg, slot, __func__);
}
