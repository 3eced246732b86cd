// SNMP trap and group sections given as text: whole texts kept once as keys of a target
// element that the operations create when it is missing. The rendered forms are in
// render/snmp_render.cc.
#include "acfg/snmp.h"

#include "acfg/trace.h"
#include "elem/elem_internal.h"
#include "trace/trace.h"

namespace {

// Creates the target element when missing; an element that is there is the usual case.
// The default uuid to restore is read afterwards, so that a default of 0 that the new
// element has set stays set.
uint32_t text_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id, uint32_t elem_arg,
                  const char *text) {
  acfg_elem_add(hdl, uuid, elem_id, elem_arg);
  acfg_elem_info *elem = nullptr;
  const uint32_t found = acfg_elem_info_search(hdl, uuid, elem_id, &elem);
  if (found != ACFG_OK) return found;
  const acfg::DefaultUuidScope scope(hdl, uuid);
  return acfg::key_add_with_lines(hdl, elem_id, text, text);
}

}  // namespace

uint32_t acfg_snmp_trap_config_str_add(acfg_service_info *hdl, const char *text) {
  if (hdl == nullptr || text == nullptr) return ACFG_E_INVALID;
  acfg_trace("ACFG:(acfg_elem_snmp_trap_config_add_indent) snmp trap:%s", text);
  return text_add(hdl, ACFG_SNMP_TRAP_UUID, ACFG_SNMP_TRAP_ELEM_ID, ACFG_SNMP_TRAP_ELEM_ARG, text);
}

uint32_t acfg_elem_group_config_str_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                        uint32_t elem_arg, const char *text) {
  if (hdl == nullptr || text == nullptr) return ACFG_E_INVALID;
  acfg_trace("ACFG:(acfg_elem_group_config_str_add) str:%s", text);
  return text_add(hdl, uuid, elem_id, elem_arg, text);
}
