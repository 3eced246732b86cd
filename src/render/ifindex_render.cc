// Per-interface rendering: rendered text as a text entry, or the command message itself as
// a message entry of the element's id_table, for the requester to render.
#include <cstdlib>

#include "acfg/render.h"
#include "acfg/trace.h"
#include "elem/elem_internal.h"
#include "elem/owned_ops.h"
#include "platform/cli.h"
#include "render/cmd_msg.h"
#include "render/handle.h"
#include "render/slot.h"
#include "render/turn.h"
#include "trace/diag.h"
#include "trace/trace.h"

namespace {

// Stores a copy of the len-byte message under ifindex; an entry already there keeps its
// key and has its old copy released. 0 or ACFG_E_NOMEM with the table unchanged.
uint32_t entry_store(acfg_elem_info *elem, uint32_t ifindex, const void *message, uint32_t len) {
  gpointer old_key = nullptr;
  gpointer old_value = nullptr;
  // The extended lookup tells a missing entry from one with a null value, and returns the stored
  // key pointer for reuse. The address of the parameter serves for the lookup only; a stored key
  // needs heap memory that outlives this call.
  const bool present =
      g_hash_table_lookup_extended(elem->id_table, &ifindex, &old_key, &old_value) != FALSE;
  auto *key = static_cast<uint32_t *>(old_key);
  if (!present) {
    key = static_cast<uint32_t *>(std::malloc(sizeof *key));
    if (key == nullptr) return ACFG_E_NOMEM;
    *key = ifindex;
  }
  // Made before the old copy is released, so a failed allocation leaves the existing entry intact.
  void *const copy = acfg::copy_with_room(message, len);
  if (copy == nullptr) {
    // Only a key allocated above is freed; one found in the table still belongs to its entry.
    if (!present) std::free(key);
    return ACFG_E_NOMEM;
  }
  if (present && old_value != nullptr) std::free(acfg::cmd_msg::entry_block(old_value));
  // Stores the message address, 44 bytes into the block, which is why entry_block steps back
  // before freeing. Passing the stored key again and freeing the old value by hand rely on the
  // table having no destroy functions of its own.
  g_hash_table_insert(elem->id_table, key, acfg::cmd_msg::copy_message(copy));
  return ACFG_OK;
}

}  // namespace

uint32_t acfg_elem_ifindex_tlv_add_indent(acfg_service_info *service, uint32_t elem_id,
                                          uint32_t ifindex, acfg_tlv_hdl **slot, uint32_t option) {
  return acfg::render_slot(service, elem_id, slot, option,
                           "ACFG: acfg_elem_ifindex_tlv_add_indent\n", [&](const char *text) {
                             return acfg_elem_ifindex_str_add_indent(service, elem_id, ifindex,
                                                                     text, 0);
                           });
}

// Copies message, which stays the caller's. It may have any alignment, but as many bytes as its
// length word states must be readable.
uint32_t acfg_elem_ifindex_tlv_add_indent_internal(acfg_service_info *service, uint32_t elem_id,
                                                   uint32_t ifindex, const void *message) {
  const acfg::RenderTurn turn;
  if (turn.refused()) return ACFG_E_BUSY;
  if (service == nullptr) return ACFG_E_INVALID;
  acfg_elem_info *elem = nullptr;
  const uint32_t found = acfg_elem_info_search(service, service->uuid, elem_id, &elem);
  if (found != ACFG_OK) return found;
  // Text and message entries share id_table, and a text value has no 44-byte room in front, so
  // releasing it as a message entry would free a wrong address.
  if (acfg::id_kind_of(elem) == ACFG_ID_TEXT) return ACFG_E_KIND;
  acfg::is_tlv_set(elem, 1);
  if (acfg_trcmux_dbg_elem != 0) {
    if (message == nullptr) {
      acfg_trace("ERROR: acfg_elem_ifindex_tlv_add_indent_internal: no payload\n");
      return ACFG_E_NO_HANDLE;
    }
    // Validity comes first because trace_rendering copies as many bytes as the length word says.
    // The checks recur below for when tracing is off, reporting through diag_out.
    if (!acfg::cmd_msg::valid(message)) {
      acfg_trace("ERROR: acfg_elem_ifindex_tlv_add_indent_internal: bad message\n");
      return ACFG_E_BAD_MESSAGE;
    }
    const uint32_t traced = acfg::trace_rendering(message, acfg::cmd_msg::length(message));
    if (traced != ACFG_OK) return traced;
  }
  if (message == nullptr) {
    acfg::diag_out("ERROR: acfg_elem_ifindex_tlv_add_indent_internal: no payload\n");
    return ACFG_E_NO_HANDLE;
  }
  if (!acfg::cmd_msg::valid(message)) {
    acfg::diag_out("ERROR: acfg_elem_ifindex_tlv_add_indent_internal: bad message\n");
    return ACFG_E_BAD_MESSAGE;
  }
  const uint32_t len = acfg::cmd_msg::length(message);
  if (acfg::owned::Elem *o = acfg::owned::of(elem)) {
    if (const uint32_t stored = acfg::owned::message_entry_store(*o, ifindex, message, len);
        stored != ACFG_OK)
      return stored;
  } else {
    if (const uint32_t stored = entry_store(elem, ifindex, message, len); stored != ACFG_OK)
      return stored;
    elem->id_kind = ACFG_ID_MSG;
  }
  acfg::flags_or(elem, ACFG_ELEM_FLAG_PER_INTF);
  return ACFG_OK;
}

// Once the handle is stamped it is consumed whatever the status; a refused turn leaves it with the
// caller.
uint32_t acfg_elem_ifindex_tlv_add_indent_old(acfg_service_info *service, uint32_t elem_id,
                                              uint32_t ifindex, acfg_tlv_hdl *hdl,
                                              uint32_t unused) {
  (void)unused;
  // The internal function takes another turn while this one is held, so this path depends on
  // nested turns being granted.
  const acfg::RenderTurn turn;
  if (turn.refused()) return ACFG_E_BUSY;
  cli_tlv_vars_init();
  if (hdl == nullptr) {
    acfg_trace("ACFG-ERROR: NULL rxh\n");
    return ACFG_E_NO_HANDLE;
  }
  // Stamping writes the length and magic words that the internal function validates. A result of 0
  // skips the store, and the preset ACFG_E_BAD_MESSAGE is returned after the same cleanup.
  const uint32_t len = acfg::tx_stamp(hdl);
  uint32_t status = ACFG_E_BAD_MESSAGE;
  if (len != 0)
    status =
        acfg_elem_ifindex_tlv_add_indent_internal(service, elem_id, ifindex, acfg::tx_message(hdl));
  cli_tlv_vars_reset();
  acfg_tlv_hdl_delete(hdl);
  return status;
}
