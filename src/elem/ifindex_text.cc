// Text kept per interface in an element's id_table, keyed by the interface index.
#include <cstdlib>

#include "acfg/elem.h"
#include "elem/elem_internal.h"
#include "elem/owned_ops.h"
#include "trace/trace.h"

namespace {

constexpr size_t kInterfaceTextRoom = 128;

}  // namespace

uint32_t acfg_elem_ifindex_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                          uint32_t ifindex, const char *text, uint32_t level) {
  if (text == nullptr) return ACFG_E_INVALID;
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  // Text beside command messages would be sent as one kind of entry or the other, so an
  // element that holds messages per interface takes no text there.
  if (acfg::id_kind_of(elem) == ACFG_ID_MSG) {
    acfg_trace("ACFG: Elem:%d holds command messages per interface, text for Ifindex:%x refused",
               elem_id, ifindex);
    return ACFG_E_KIND;
  }
  // Unlike the key strings, an empty text gets no blanks.
  const uint32_t indent = text[0] != '\0' ? level : 0;
  if (acfg::owned::Elem *o = acfg::owned::of(elem)) {
    if (const uint32_t added =
            acfg::owned::ifindex_text_add(*o, ifindex, acfg::indent_blanks(indent), text);
        added != ACFG_OK)
      return added;
  } else {
    auto *gathered = static_cast<GString *>(g_hash_table_lookup(elem->id_table, &ifindex));
    if (gathered == nullptr) {
      auto *key = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t)));
      if (key == nullptr) return ACFG_E_NOMEM;
      *key = ifindex;
      gathered = g_string_sized_new(kInterfaceTextRoom);
      g_hash_table_insert(elem->id_table, key, gathered);
      elem->id_kind = ACFG_ID_TEXT;
    }
    acfg::indent_append(gathered, indent);
    g_string_append(gathered, text);
  }
  acfg::flags_or(elem, ACFG_ELEM_FLAG_PER_INTF);
  acfg::is_tlv_set(elem, 0);
  acfg_trace("ACFG: Added(%s) to Ifindex:%x for Elem:%d", text, ifindex, elem_id);
  return ACFG_OK;
}

uint32_t acfg_elem_ifindex_str_add(acfg_service_info *hdl, uint32_t elem_id, uint32_t ifindex,
                                   const char *text) {
  return acfg_elem_ifindex_str_add_indent(hdl, elem_id, ifindex, text, 1);
}
