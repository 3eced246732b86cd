// Rendering command trees into an element: its own text, a VDC key, or the text gathered
// under a VDC, VLAN or VLAN-configuration key string; and keeping the message instead.
#include <cstdlib>

#include "acfg/render.h"
#include "acfg/trace.h"
#include "elem/elem_internal.h"
#include "elem/key_line.h"
#include "elem/owned_ops.h"
#include "platform/cli.h"
#include "render/handle.h"
#include "render/slot.h"
#include "render/turn.h"
#include "trace/trace.h"

// The slot variants here share render_slot and differ in the lambda, which decides where the
// rendered text goes: here into the element's own text.
uint32_t acfg_elem_tlv_add_indent(acfg_service_info *service, uint32_t elem_id, acfg_tlv_hdl **slot,
                                  uint32_t option) {
  return acfg::render_slot(service, elem_id, slot, option, nullptr, [&](const char *text) {
    return acfg_elem_str_add_indent_internal(service, 0, elem_id, text, 0);
  });
}

// Takes no option, so render_slot gets 0. The text is stored beneath a key line built from vdc,
// not through the VDC key string as in the next function.
uint32_t acfg_elem_vdc_key_tlv_add_indent(acfg_service_info *service, uint32_t elem_id, int32_t vdc,
                                          acfg_tlv_hdl **slot) {
  return acfg::render_slot(service, elem_id, slot, 0, nullptr, [&](const char *text) {
    const acfg::KeyLine key = acfg::vdc_key_line(vdc);
    acfg_trace("ACFG:(acfg_elem_vdc_key_tlv_add_indent) vdc key:%s", key.text);
    return acfg::key_add_with_lines(service, elem_id, key.text, text);
  });
}

uint32_t acfg_elem_vdc_key_str_tlv_add_indent(acfg_service_info *service, uint32_t elem_id,
                                              int32_t vdc, acfg_tlv_hdl **slot, uint32_t option) {
  return acfg::render_slot(service, elem_id, slot, option, nullptr, [&](const char *text) {
    return acfg_elem_vdc_key_str_add_indent(service, elem_id, vdc, text, 0);
  });
}

uint32_t acfg_elem_vlan_key_str_tlv_add_indent(acfg_service_info *service, uint32_t elem_id,
                                               int32_t vlan, acfg_tlv_hdl **slot, uint32_t option) {
  return acfg::render_slot(service, elem_id, slot, option, nullptr, [&](const char *text) {
    return acfg_elem_vlan_key_str_add_indent(service, elem_id, vlan, text, 0);
  });
}

uint32_t acfg_elem_vlan_config_key_str_tlv_add_indent(acfg_service_info *service, uint32_t elem_id,
                                                      int32_t vlan, acfg_tlv_hdl **slot,
                                                      uint32_t option) {
  return acfg::render_slot(service, elem_id, slot, option, nullptr, [&](const char *text) {
    return acfg_elem_vlan_config_key_str_add_indent(service, elem_id, vlan, text, 0);
  });
}

// Keeps the command message itself as the element's saved copy; text is rendered only for the
// trace. Success consumes hdl, while an error return leaves it allocated and still the caller's.
uint32_t acfg_elem_tlv_add_indent_old(acfg_service_info *service, uint32_t elem_id,
                                      acfg_tlv_hdl *hdl) {
  const acfg::RenderTurn turn;
  if (turn.refused()) return ACFG_E_BUSY;
  cli_tlv_vars_init();
  if (service == nullptr) return ACFG_E_INVALID;
  acfg_elem_info *elem = nullptr;
  const uint32_t found = acfg::elem_find_traced(service, service->uuid, elem_id, &elem);
  if (found != ACFG_OK) return found;
  if (hdl == nullptr) {
    acfg_trace("ACFG-ERROR: NULL rxh\n");
    return ACFG_E_NO_HANDLE;
  }
  // Must precede the copy, since it writes the length and magic words that readers of the saved
  // copy check. Positions start 60 and end 160 give 100 bytes, below kTxMessageMin, hence 0.
  const uint32_t len = acfg::tx_stamp(hdl);
  if (len == 0) return ACFG_E_BAD_MESSAGE;
  const cli_msg_hdr *const msg = acfg::tx_message(hdl);
  // Tracing works on its own localised copy, so msg stays unchanged. A failure here returns before
  // the previous saved copy is touched.
  if (acfg_trcmux_dbg_elem != 0) {
    const uint32_t traced = acfg::trace_rendering(msg, len);
    if (traced != ACFG_OK) return traced;
  }
  if (acfg::owned::Elem *o = acfg::owned::of(elem)) {
    if (const uint32_t saved = acfg::owned::saved_copy_store(*o, msg, len); saved != ACFG_OK)
      return saved;
  } else {
    // A 200-byte message gives a 244-byte block with the message at offset 44. The old copy is
    // released even if allocation fails; rxh is then null and not a pointer to freed memory.
    void *const copy = acfg::copy_with_room(msg, len);
    std::free(elem->rxh);
    elem->rxh = copy;
    if (copy == nullptr) return ACFG_E_NOMEM;
  }
  acfg::is_tlv_set(elem, 1);
  cli_tlv_vars_reset();
  // msg points into the handle's tx block, so the handle may go only after the copy is made.
  acfg_tlv_hdl_delete(hdl);
  return ACFG_OK;
}
