// The sequence shared by the operations that render the handle in a caller's slot.
//
// Such an operation takes the handle from the slot (refusing a null one), renders it into
// an element, hands the text to its own add step, and puts a fresh handle into the slot
// whatever happened in between. The add step only runs on text that this rendering made:
// when the saved copy could not be allocated, or the renderer left no text, cli_out_str
// is stale or null and nothing is added.
#ifndef ACFG_SRC_RENDER_SLOT_H
#define ACFG_SRC_RENDER_SLOT_H

#include <cstdint>

#include "acfg/render.h"
#include "render/turn.h"

namespace acfg {

// Reads the slot and starts the command library's TLV state; traces entry_trace (when not
// null) and then a null handle. The handle, or null.
acfg_tlv_hdl *slot_take(acfg_tlv_hdl **slot, const char *entry_trace);

// Renders hdl into element (service uuid, elem_id) and sets *text to the rendered text,
// traced. 0; the rendering's status when it did not render; ACFG_E_BAD_MESSAGE when it
// rendered nothing into cli_out_str.
uint32_t slot_render(acfg_service_info *service, uint32_t elem_id, acfg_tlv_hdl *hdl,
                     uint32_t option, const char **text);

// Ends the TLV state, releases the slot's handle and stores a fresh one (or null).
void slot_finish(acfg_tlv_hdl **slot);

// The whole sequence, with add(text) as the add step, under the rendering turn of the
// exported operation (render/turn.h); its status is the result. ACFG_E_BUSY, with the slot
// untouched, when another thread renders.
template <typename Add>
uint32_t render_slot(acfg_service_info *service, uint32_t elem_id, acfg_tlv_hdl **slot,
                     uint32_t option, const char *entry_trace, Add add,
                     const char *operation = __builtin_FUNCTION()) {
  const RenderTurn turn(operation);
  if (turn.refused()) return ACFG_E_BUSY;
  acfg_tlv_hdl *const hdl = slot_take(slot, entry_trace);
  if (hdl == nullptr) return ACFG_E_NO_HANDLE;
  const char *text = nullptr;
  uint32_t status = slot_render(service, elem_id, hdl, option, &text);
  if (status == ACFG_OK) status = add(text);
  slot_finish(slot);
  return status;
}

}  // namespace acfg

#endif
