// Size pass: an upper bound of the record area that the encoding pass fills, so that
// the whole response body is allocated once. Each record is counted as the array stores
// it, tlv32_len_get(value length + 8) (wire/record.h); a text value counts its NUL. The
// records themselves are described in encode.cc.
//
// A service that traces gets the bound from the walkers, which trace their running totals.
// Otherwise the records of each element are counted as element_records.h lists them, and
// the pass over a whole tree leaves them in a plan for the encoding pass (plan.h); a tree
// of one element with empty tables, whose encoding walks nothing, is only marked as such.
#include <cstring>

#include "acfg/encode.h"
#include "elem/reuse_cache.h"
#include "render/cmd_msg.h"
#include "trace/trace.h"
#include "wire/element_records.h"
#include "wire/gstr.h"
#include "wire/id_entries.h"
#include "wire/owned_passes.h"
#include "wire/plan.h"
#include "wire/prefetch.h"
#include "wire/record.h"
#include "wire/sinks.h"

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

// The element's bound as the walkers count it, with their traces.
uint32_t traced_element_size(acfg_elem_info *elem) {
  acfg::wire::SizeSink head;
  acfg::wire::element_head_records(head, elem);
  uint32_t total = head.total;
  table_size_add(elem->id_table,
                 acfg::wire::holds_messages(elem) ? acfg_filter_tag_tlv_size_get
                                                  : acfg_filter_str_tlv_size_get,
                 &total);
  table_size_add(elem->keystr_table, acfg_filter_keystr_tlv_size_get, &total);
  table_size_add(elem->key_table, acfg_filter_key_tlv_size_get, &total);
  return total;
}

// The bound of every element, each by size_of(elem).
template <typename SizeOf>
uint32_t tree_size(acfg_service_info *hdl, SizeOf &&size_of) {
  uint32_t total = 0;
  acfg::wire::Lookahead ahead(hdl->elems);
  for (acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next) {
    ahead.step();
    total += size_of(elem);
  }
  return total;
}

}  // namespace

uint32_t acfg_service_info_tlv_size_get(acfg_service_info *hdl) {
  if (hdl->owned != nullptr) return acfg::owned::tree_size(*hdl->owned);
  namespace reuse = acfg::reuse;
  reuse::plan_forget();
  const acfg_elem_info *first = hdl->elems;
  if (first == nullptr) return 0;
  if (acfg::trace_on()) return tree_size(hdl, traced_element_size);
  if (first->next == nullptr && acfg::wire::tables_empty(first)) {
    acfg::wire::SizeSink sink;
    acfg::wire::element_head_records(sink, first);
    reuse::plan_mark = {hdl, reuse::Planned::kBareElement};
    return sink.total;
  }
  reuse::Cache &cache = reuse::local();
  if (acfg::wire::records_drawn_layout()) return acfg::wire::plan_size(hdl, cache);
  acfg::wire::Entries entries(reuse::room(cache, reuse::RoomUse::kEntries));
  const uint32_t total = tree_size(hdl, [&entries](acfg_elem_info *elem) {
    acfg::wire::SizeSink sink;
    acfg::wire::element_records(sink, elem, entries);
    return sink.total;
  });
  reuse::rooms_settle(cache);
  return total;
}

uint32_t acfg_element_info_tlv_size_get(acfg_elem_info *elem) {
  if (const acfg::owned::Elem *owned = acfg::owned::of(elem)) return acfg::owned::elem_size(*owned);
  namespace reuse = acfg::reuse;
  if (acfg::trace_on()) return traced_element_size(elem);
  reuse::Cache &cache = reuse::local();
  acfg::wire::Entries entries(reuse::room(cache, reuse::RoomUse::kEntries));
  acfg::wire::SizeSink sink;
  acfg::wire::element_records(sink, elem, entries);
  reuse::rooms_settle(cache);
  return sink.total;
}

uint32_t acfg_elem_dependency_info_tlv_size_get(acfg_elem_info *elem) {
  if (const acfg::owned::Elem *owned = acfg::owned::of(elem)) return acfg::owned::deps_size(*owned);
  acfg::wire::SizeSink sink;
  acfg::wire::dependency_records(sink, elem);
  return sink.total;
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
