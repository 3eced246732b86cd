// Rendering the command tree of a handle: the saved copy in the element, and the text that
// the command-line library leaves in cli_out_str.
//
// The render copy lives in this frame. The tx positions are checked against the tx block
// when the message is stamped, so the copy never exceeds kRenderCopyMax bytes (under 60000,
// a fixed frame that the service's stack holds like any other) and takes no heap memory.
#include <cstdlib>

#include "acfg/render.h"
#include "acfg/trace.h"
#include "elem/elem_internal.h"
#include "elem/owned_ops.h"
#include "render/handle.h"
#include "render/turn.h"
#include "trace/trace.h"

uint32_t acfg_process_tlv_handle(acfg_service_info *service, uint32_t elem_id, acfg_tlv_hdl *hdl,
                                 uint32_t option) {
  const acfg::RenderTurn turn;
  if (turn.refused()) return ACFG_E_BUSY;
  if (service == nullptr) return ACFG_E_INVALID;
  acfg_elem_info *elem = nullptr;
  const uint32_t found = acfg::elem_find_traced(service, service->uuid, elem_id, &elem);
  if (found != ACFG_OK) return found;
  if (hdl == nullptr) return ACFG_E_NO_HANDLE;
  acfg_trace("ACFG: acfg_process_tlv_handle:\n");
  const uint32_t len = acfg::tx_stamp(hdl);
  if (len == 0) return ACFG_E_BAD_MESSAGE;
  acfg_trace("ACFG: acfg_process_tlv_handle: msg len (%d)\n", len + ACFG_TLV_COPY_ROOM);
  const cli_msg_hdr *const msg = acfg::tx_message(hdl);
  acfg::owned::Elem *const owned = acfg::owned::of(elem);
  if (owned != nullptr ? acfg::owned::has_saved(*owned) : elem->rxh != nullptr)
    acfg_trace("ACFG: acfg_process_tlv_handle:  Freeing previous rxh\n");
  if (owned != nullptr) {
    if (const uint32_t saved = acfg::owned::saved_copy_store(*owned, msg, len); saved != ACFG_OK)
      return saved;
  } else {
    std::free(elem->rxh);
    elem->rxh = acfg::copy_with_room(msg, len);
    if (elem->rxh == nullptr) return ACFG_E_NOMEM;
  }

  alignas(16) unsigned char copy[acfg::kRenderCopyMax];
  acfg::render_copy_fill(copy, msg, len);
  cli_debug_flags = reinterpret_cast<const cli_msg_hdr *>(copy + CLI_RX_HDR_LEN)->debug_flags;
  acfg_trace("ACFG: acfg_process_tlv_handle: cmd_show_run_opt_cr\n");
  cli_show_run_opt_cr(copy, option);
  cli_sr_cmds_cleanup();
  if (cli_out_str != nullptr) {
    acfg_trace("ACFG: acfg_process_tlv_handle: len %d\n", static_cast<int>(cli_out_str->len));
    acfg_trace("ACFG: acfg_process_tlv_handle: str %s\n", cli_out_str->str);
  } else {
    acfg_trace("ACFG: g_clistr is null\n");
  }
  return ACFG_OK;
}
