// Encoding pass: appends the records of every element to the response body's TLV array.
//
// The one description of the response body, byte by byte, for every other place to point at.
// The body, all words in host byte order (B is the bound of the size pass):
//
//   offset 0, 4 bytes   status       acfg_service_info.status
//   offset 4, 4 bytes   length word  bytes of the record area taken by records; 0 before
//                                    the encoding pass, advanced by each record appended
//   offset 8, B bytes   record area  the records, back to back, then (when a message
//                                    entry is left out or a record refused) zero bytes
//
// One record, as the command-line library's TLV array lays it out (platform/cli_tlv.h),
// taking tlv32_len_get(length + 8) bytes of the area:
//
//   offset 0, 4 bytes   type
//   offset 4, 4 bytes   length       value bytes, header and padding not counted
//   offset 8, length    value
//   then 0 to 3 bytes   padding      zero, up to the next multiple of 4
//
// The records of one element, in this order (type: value, its length):
//   0: uuid, elem_id, elem_arg, flags, is_tlv      five words, ACFG_TLV_ELEM_LEN
//   1: dep_uuid, dep_elem_id, conditional          three words, ACFG_TLV_DEPENDENCY_LEN;
//                                                  one per dependency, in list order
//   2: the text and its NUL                        n + 1; always, even when empty
//   5: the L message bytes of the saved copy       L; when rxh is set
//   per id_table entry, in the table's order:
//     3: the interface index                       ACFG_TLV_IFINDEX_LEN
//     then 2: the entry's text and NUL (text entries), or 5: the message's L bytes
//     (message entries; left out for a null or bad message)
//   per keystr_table entry: 6: the key and NUL, then 2: the text gathered under it and NUL
//   per key_table entry: 7: the id (ACFG_TLV_KEY_ID_LEN), 7: lines and NUL, then 2: the key
//     and NUL
// Elements follow the tree's list order, and a receiver groups the records by the type-0
// ones. Records are appended through wire/record.h, which writes them in place where the
// platform's layout is the drawn one and otherwise calls acfg_tlv_add().
//
// A service that traces gets the records from the walkers below, which trace each. Otherwise
// the pass over a tree replays the plan its size pass left (plan.h) when it has one, and
// writes the records of each element as element_records.h lists them when it has none.
#include <cstdint>
#include <cstring>

#include "acfg/encode.h"
#include "elem/reuse_cache.h"
#include "platform/cli_tlv.h"
#include "render/cmd_msg.h"
#include "trace/diag.h"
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

const acfg_filter_ctx &ctx_of(gpointer ctx) {
  return *static_cast<const acfg_filter_ctx *>(ctx);
}

void add(const acfg_filter_ctx &ctx, uint32_t type, uint32_t length, const void *value) {
  acfg::wire::record_add(ctx.array, ctx.capacity, type, length, value);
}

// A text record: the characters and their NUL.
void add_text(const acfg_filter_ctx &ctx, uint32_t type, const char *chars, size_t n) {
  add(ctx, type, static_cast<uint32_t>(n) + 1, chars);
}

void add_gstring(const acfg_filter_ctx &ctx, uint32_t type, const GString *s) {
  add_text(ctx, type, acfg::gstr::chars(s), acfg::gstr::length(s));
}

// The record of an id_table key: the 4 bytes of the interface index.
void add_ifindex(const acfg_filter_ctx &ctx, gpointer key) {
  add(ctx, ctx.type, ACFG_TLV_IFINDEX_LEN, key);
  acfg_trace("ACFG: Added TLV (%d)->(%d)", static_cast<int>(ctx.type),
             *static_cast<const int *>(key));
}

// An empty table is not walked: a walk visits every bucket, which for the many elements
// with empty tables costs more than the rest of their encoding.
void walk(GHashTable *table, GHFunc walker, acfg_filter_ctx ctx) {
  if (table != nullptr && g_hash_table_size(table) != 0) g_hash_table_foreach(table, walker, &ctx);
}

// The element's records through the walkers, with their traces.
void traced_element_add(acfg_elem_info *elem, void *array, uint32_t capacity) {
  acfg::wire::WriteSink head{array, capacity};
  acfg::wire::element_head_records(head, elem);
  walk(elem->id_table,
       acfg::wire::holds_messages(elem) ? acfg_filter_tag_tlv_add : acfg_filter_str_tlv_add,
       {ACFG_TLV_IFINDEX, array, capacity});
  walk(elem->keystr_table, acfg_filter_keystr_tlv_add, {ACFG_TLV_KEYSTR, array, capacity});
  walk(elem->key_table, acfg_filter_key_tlv_add, {ACFG_TLV_KEY, array, capacity});
}

}  // namespace

void acfg_service_info_tlv_add(acfg_service_info *hdl, void *array, uint32_t capacity) {
  if (hdl->owned != nullptr) return acfg::owned::tree_encode(*hdl->owned, array, capacity);
  namespace reuse = acfg::reuse;
  namespace wire = acfg::wire;
  if (acfg::trace_on()) {
    reuse::plan_forget();
    wire::Lookahead ahead(hdl->elems);
    for (acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next) {
      ahead.step();
      traced_element_add(elem, array, capacity);
    }
    return;
  }
  wire::WriteSink sink{array, capacity};
  if (reuse::plan_mark.tree == hdl && reuse::plan_mark.what == reuse::Planned::kBareElement) {
    reuse::plan_forget();
    wire::element_head_records(sink, hdl->elems);
    return;
  }
  reuse::Cache &cache = reuse::local();
  if (!wire::plan_encode(hdl, array, capacity)) {
    wire::Entries entries(reuse::room(cache, reuse::RoomUse::kEntries));
    wire::Lookahead ahead(hdl->elems);
    for (acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next) {
      ahead.step();
      wire::element_records(sink, elem, entries);
    }
  }
  reuse::rooms_settle(cache);
}

void acfg_element_info_tlv_add(acfg_elem_info *elem, void *array, uint32_t capacity) {
  if (const acfg::owned::Elem *owned = acfg::owned::of(elem))
    return acfg::owned::elem_encode(*owned, array, capacity);
  namespace reuse = acfg::reuse;
  if (acfg::trace_on()) return traced_element_add(elem, array, capacity);
  reuse::Cache &cache = reuse::local();
  acfg::wire::Entries entries(reuse::room(cache, reuse::RoomUse::kEntries));
  acfg::wire::WriteSink sink{array, capacity};
  acfg::wire::element_records(sink, elem, entries);
  reuse::rooms_settle(cache);
}

void acfg_elem_dependency_info_tlv_add(acfg_elem_info *elem, void *array, uint32_t capacity) {
  if (const acfg::owned::Elem *owned = acfg::owned::of(elem))
    return acfg::owned::deps_encode(*owned, array, capacity);
  acfg::wire::WriteSink sink{array, capacity};
  acfg::wire::dependency_records(sink, elem);
}

void acfg_filter_str_tlv_add(gpointer key, gpointer value, gpointer ctx) {
  const auto *text = static_cast<const GString *>(value);
  add_ifindex(ctx_of(ctx), key);
  add_gstring(ctx_of(ctx), ACFG_TLV_TEXT, text);
  acfg_trace("ACFG: Added TLV (%d)->(%s)", 2, acfg::gstr::chars(text));
}

void acfg_filter_tag_tlv_add(gpointer key, gpointer value, gpointer ctx) {
  add_ifindex(ctx_of(ctx), key);
  acfg::wire::WriteSink{ctx_of(ctx).array, ctx_of(ctx).capacity}.message(value);
}

void acfg_filter_keystr_tlv_add(gpointer key, gpointer value, gpointer ctx) {
  const acfg_filter_ctx &c = ctx_of(ctx);
  const auto *keystr = static_cast<const char *>(key);
  const auto *text = static_cast<const GString *>(value);
  const int text_len = static_cast<int>(acfg::gstr::length(text));
  acfg_trace("ACFG: Str to be added has len (%d)", text_len);
  add_text(c, ACFG_TLV_KEYSTR, keystr, std::strlen(keystr));
  acfg_trace("ACFG: Added TLV TAG (%d)->(%s)", static_cast<int>(c.type), keystr);
  acfg_trace("ACFG: Str to be added (%d)->(%s)", text_len, acfg::gstr::chars(text));
  add_gstring(c, ACFG_TLV_TEXT, text);
  acfg_trace("ACFG: Added TLV (%d)->(%s)", 2, acfg::gstr::chars(text));
}

void acfg_filter_key_tlv_add(gpointer key, gpointer value, gpointer ctx) {
  const acfg_filter_ctx &c = ctx_of(ctx);
  const auto *keystr = static_cast<const char *>(key);
  const auto *info = static_cast<const acfg_key_info *>(value);
  static_assert(sizeof info->id == ACFG_TLV_KEY_ID_LEN);
  add(c, c.type, sizeof info->id, &info->id);
  add_gstring(c, c.type, info->lines);
  acfg_trace("ACFG:acfg_filter_key_tlv_add Added TLV TAG(%d)->(%d)", static_cast<int>(c.type),
             static_cast<int>(acfg::gstr::length(info->lines)));
  acfg_trace("ACFG: Added TLV TAG(%d)->(%s)", static_cast<int>(c.type),
             acfg::gstr::chars(info->lines));
  add_text(c, ACFG_TLV_TEXT, keystr, std::strlen(keystr));
  acfg_trace("ACFG: Added TLV (%d)->(%s)", 2, keystr);
}

uint32_t acfg_tlv_add(void *array, uint32_t capacity, uint32_t type, uint32_t length,
                      const void *value) {
  const uint32_t result =
      static_cast<uint32_t>(tlv32_array_add(array, capacity, type, length, value, 0));
  if (result != 0) acfg::diag_err("%x", static_cast<unsigned>(result));
  return result;
}
