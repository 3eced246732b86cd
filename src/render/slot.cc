// The slot sequence of the rendering operations.
#include "render/slot.h"

#include "acfg/trace.h"
#include "platform/cli.h"
#include "trace/trace.h"

namespace acfg {

// Supplies the steps that render_slot runs in order around a caller's add step. The handle travels
// from the slot through the rendering, and the text comes back through the shared cli_out_str.
// That text is borrowed, not copied, so it is for use before the finishing step.
acfg_tlv_hdl *slot_take(acfg_tlv_hdl **slot, const char *entry_trace) {
  acfg_tlv_hdl *const hdl = slot != nullptr ? *slot : nullptr;
  cli_tlv_vars_init();
  if (entry_trace != nullptr) acfg_trace("%s", entry_trace);
  if (hdl == nullptr) acfg_trace("ACFG-ERROR: NULL rxh\n");
  return hdl;
}

uint32_t slot_render(acfg_service_info *service, uint32_t elem_id, acfg_tlv_hdl *hdl,
                     uint32_t option, const char **text) {
  const uint32_t status = acfg_process_tlv_handle(service, elem_id, hdl, option);
  if (status != ACFG_OK) return status;
  // The rendering reports success even when cli_out_str is null, so the text needs its own check.
  if (cli_out_str == nullptr) return ACFG_E_BAD_MESSAGE;
  *text = cli_out_str->str;
  acfg_trace("ACFG: adding elem_str %s\n", *text);
  return ACFG_OK;
}

void slot_finish(acfg_tlv_hdl **slot) {
  cli_tlv_vars_reset();
  // slot is not null here, because render_slot returns early when no handle was taken.
  acfg_tlv_hdl_delete(*slot);
  *slot = acfg_tlv_hdl_init();
}

}  // namespace acfg
