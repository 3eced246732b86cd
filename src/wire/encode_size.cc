// Size pass: an upper bound of the record area that the encoding pass fills, so that
// the whole response body is allocated once. Each record is counted as the array stores
// it, tlv32_len_get(value length + 8) (wire/record.h); a text value counts its NUL. The
// records themselves are described in encode.cc.
#include <cstring>

#include "acfg/encode.h"
#include "render/cmd_msg.h"
#include "trace/trace.h"
#include "wire/gstr.h"
#include "wire/id_entries.h"
#include "wire/owned_passes.h"
#include "wire/prefetch.h"
#include "wire/record.h"

namespace {

using acfg::wire::record_room;

// Room of a text record holding n characters and the NUL.
uint32_t text_room(size_t n) {
  return record_room(static_cast<uint32_t>(n) + 1);
}

uint32_t &total_of(gpointer total) {
  return *static_cast<uint32_t *>(total);
}

// Adds what the table's entries take to the element's running total. An empty table is
// not walked, as a walk visits every bucket.
void table_size_add(GHashTable *table, GHFunc walker, uint32_t *total) {
  if (table != nullptr && g_hash_table_size(table) != 0) g_hash_table_foreach(table, walker, total);
}

}  // namespace

uint32_t acfg_service_info_tlv_size_get(acfg_service_info *hdl) {
  if (hdl->owned != nullptr) return acfg::owned::tree_size(*hdl->owned);
  uint32_t total = 0;
  acfg::wire::Lookahead ahead(hdl->elems);
  for (acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next) {
    ahead.step();
    total += acfg_element_info_tlv_size_get(elem);
  }
  return total;
}

uint32_t acfg_element_info_tlv_size_get(acfg_elem_info *elem) {
  if (const acfg::owned::Elem *owned = acfg::owned::of(elem)) return acfg::owned::elem_size(*owned);
  uint32_t total = record_room(ACFG_TLV_ELEM_LEN) + acfg_elem_dependency_info_tlv_size_get(elem);
  total += text_room(acfg::gstr::length(elem->text));
  if (elem->rxh != nullptr) total += record_room(acfg::cmd_msg::saved_copy_length(elem->rxh));
  table_size_add(elem->id_table,
                 acfg::wire::holds_messages(elem) ? acfg_filter_tag_tlv_size_get
                                                  : acfg_filter_str_tlv_size_get,
                 &total);
  table_size_add(elem->keystr_table, acfg_filter_keystr_tlv_size_get, &total);
  table_size_add(elem->key_table, acfg_filter_key_tlv_size_get, &total);
  return total;
}

uint32_t acfg_elem_dependency_info_tlv_size_get(acfg_elem_info *elem) {
  if (const acfg::owned::Elem *owned = acfg::owned::of(elem)) return acfg::owned::deps_size(*owned);
  uint32_t total = 0;
  for (const acfg_elem_dependency *dep = elem->deps; dep != nullptr; dep = dep->next)
    total += record_room(ACFG_TLV_DEPENDENCY_LEN);
  return total;
}

void acfg_filter_str_tlv_size_get(gpointer, gpointer value, gpointer total) {
  total_of(total) += record_room(ACFG_TLV_IFINDEX_LEN) +
                     text_room(acfg::gstr::length(static_cast<const GString *>(value)));
}

void acfg_filter_tag_tlv_size_get(gpointer, gpointer value, gpointer total) {
  total_of(total) += record_room(ACFG_TLV_IFINDEX_LEN);
  if (value != nullptr) total_of(total) += record_room(acfg::cmd_msg::length(value));
}

void acfg_filter_keystr_tlv_size_get(gpointer key, gpointer value, gpointer total) {
  acfg_trace("ACFG: (acfg_filter_keystr_tlv_size_get) size (%d)",
             static_cast<int>(total_of(total)));
  total_of(total) += text_room(std::strlen(static_cast<const char *>(key))) +
                     text_room(acfg::gstr::length(static_cast<const GString *>(value)));
  acfg_trace("ACFG: (acfg_filter_keystr_tlv_size_get) size (%d)",
             static_cast<int>(total_of(total)));
}

void acfg_filter_key_tlv_size_get(gpointer key, gpointer value, gpointer total) {
  const auto *info = static_cast<const acfg_key_info *>(value);
  acfg_trace("ACFG: (acfg_filter_key_tlv_size_get) size (%d)", static_cast<int>(total_of(total)));
  total_of(total) += text_room(acfg::gstr::length(info->lines)) + record_room(ACFG_TLV_KEY_ID_LEN);
  acfg_trace("ACFG: (acfg_filter_key_tlv_size_get) size (%d)", static_cast<int>(total_of(total)));
  total_of(total) += text_room(std::strlen(static_cast<const char *>(key)));
  acfg_trace("ACFG: (acfg_filter_key_tlv_size_get) size (%d)", static_cast<int>(total_of(total)));
}
