// The records of one element, in the order drawn at the top of encode.cc, handed to a
// sink (sinks.h, plan.h): what the untraced size pass counts, the encoding pass writes and
// the plan keeps. The exported walkers of acfg/encode.h give the same records with their
// traces, for a service that debugs.
#ifndef ACFG_SRC_WIRE_ELEMENT_RECORDS_H
#define ACFG_SRC_WIRE_ELEMENT_RECORDS_H

#include <glib.h>

#include <cstring>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "render/cmd_msg.h"
#include "util/unaligned.h"
#include "wire/body_layout.h"
#include "wire/entries.h"
#include "wire/gstr.h"
#include "wire/id_entries.h"

namespace acfg::wire {

namespace element_detail {

inline void fetch_chars(const GString *s) {
  if (s != nullptr) __builtin_prefetch(s->str);
}

// The kinds of table entry: the records of one entry, and what to fetch inside its value
// once the key and value have arrived (the characters only for a sink that copies them).

// id_table, text entries: the interface index, then the text.
struct TextEntry {
  template <typename Sink>
  static void fetch_inner(const Entry &e) {
    if constexpr (Sink::kReadsChars) fetch_chars(static_cast<const GString *>(e.value));
  }
  template <typename Sink>
  [[gnu::always_inline]] static void records(Sink &sink, const Entry &e) {
    const auto *text = static_cast<const GString *>(e.value);
    sink.words(ACFG_TLV_IFINDEX, {unaligned::load(e.key)});
    sink.text(ACFG_TLV_TEXT, gstr::chars(text), gstr::length(text));
  }
};

// id_table, message entries: the interface index, then the message, when it is valid.
struct MessageEntry {
  template <typename Sink>
  static void fetch_inner(const Entry &) {}
  template <typename Sink>
  [[gnu::always_inline]] static void records(Sink &sink, const Entry &e) {
    sink.words(ACFG_TLV_IFINDEX, {unaligned::load(e.key)});
    sink.message(e.value);
  }
};

// keystr_table: the key string, then the text gathered under it.
struct KeystrEntry {
  template <typename Sink>
  static void fetch_inner(const Entry &e) {
    if constexpr (Sink::kReadsChars) fetch_chars(static_cast<const GString *>(e.value));
  }
  template <typename Sink>
  [[gnu::always_inline]] static void records(Sink &sink, const Entry &e) {
    const auto *key = static_cast<const char *>(e.key);
    const auto *text = static_cast<const GString *>(e.value);
    sink.text(ACFG_TLV_KEYSTR, key, std::strlen(key));
    sink.text(ACFG_TLV_TEXT, gstr::chars(text), gstr::length(text));
  }
};

// key_table: the id, the lines, then the key string.
struct KeyEntry {
  template <typename Sink>
  static void fetch_inner(const Entry &e) {
    __builtin_prefetch(static_cast<const acfg_key_info *>(e.value)->lines);
  }
  template <typename Sink>
  [[gnu::always_inline]] static void records(Sink &sink, const Entry &e) {
    const auto *key = static_cast<const char *>(e.key);
    const auto *info = static_cast<const acfg_key_info *>(e.value);
    static_assert(sizeof info->id == ACFG_TLV_KEY_ID_LEN);
    sink.words(ACFG_TLV_KEY, {info->id});
    sink.text(ACFG_TLV_KEY, gstr::chars(info->lines), gstr::length(info->lines));
    sink.text(ACFG_TLV_TEXT, key, std::strlen(key));
  }
};

// The records of every entry of a table that is not empty, from the collected list; when
// the list cannot be had, straight from GLib's walk.
template <typename Kind, typename Sink>
void table_records(Sink &sink, GHashTable *table, guint count, Entries &entries) {
  if (entries.collect(table, count)) {
    walk(
        entries, [](const Entry &e) { Kind::template fetch_inner<Sink>(e); },
        [&sink](const Entry &e) { Kind::records(sink, e); });
    return;
  }
  g_hash_table_foreach(
      table,
      [](gpointer key, gpointer value, gpointer user) {
        Kind::records(*static_cast<Sink *>(user), Entry{key, value});
      },
      &sink);
}

// The entries of a table, unless it is missing or empty: the test is made here, at the
// element, so that the many empty tables cost one call each.
inline guint filled(GHashTable *table) {
  return table != nullptr ? g_hash_table_size(table) : 0;
}

}  // namespace element_detail

// One record per dependency, in list order.
template <typename Sink>
void dependency_records(Sink &sink, const acfg_elem_info *elem) {
  namespace layout = wire::layout;
  for (const acfg_elem_dependency *dep = elem->deps; dep != nullptr; dep = dep->next) {
    uint32_t value[layout::kDepWords];
    value[layout::kDepUuid] = dep->dep_uuid;
    value[layout::kDepElemId] = dep->dep_elem_id;
    value[layout::kConditional] = dep->conditional;
    sink.words(ACFG_TLV_DEPENDENCY, value);
  }
}

// The element's records before its tables: header, dependencies, text, saved copy.
template <typename Sink>
void element_head_records(Sink &sink, const acfg_elem_info *elem) {
  namespace layout = wire::layout;
  uint32_t header[layout::kElemWords];
  header[layout::kUuid] = elem->uuid;
  header[layout::kElemId] = elem->elem_id;
  header[layout::kElemArg] = elem->elem_arg;
  header[layout::kFlags] = elem->flags;
  header[layout::kIsTlv] = elem->is_tlv;
  sink.words(ACFG_TLV_ELEM, header);
  dependency_records(sink, elem);
  sink.text(ACFG_TLV_TEXT, gstr::chars(elem->text), gstr::length(elem->text));
  if (elem->rxh != nullptr)
    sink.bytes(ACFG_TLV_MESSAGE, cmd_msg::saved_copy_message(elem->rxh),
               cmd_msg::saved_copy_length(elem->rxh));
}

// True when none of the element's three tables holds an entry.
inline bool tables_empty(const acfg_elem_info *elem) {
  using element_detail::filled;
  return filled(elem->id_table) == 0 && filled(elem->keystr_table) == 0 &&
         filled(elem->key_table) == 0;
}

// All the element's records.
template <typename Sink>
void element_records(Sink &sink, const acfg_elem_info *elem, Entries &entries) {
  using namespace element_detail;
  element_head_records(sink, elem);
  if (const guint n = filled(elem->id_table); n != 0) {
    if (holds_messages(elem))
      table_records<MessageEntry>(sink, elem->id_table, n, entries);
    else
      table_records<TextEntry>(sink, elem->id_table, n, entries);
  }
  if (const guint n = filled(elem->keystr_table); n != 0)
    table_records<KeystrEntry>(sink, elem->keystr_table, n, entries);
  if (const guint n = filled(elem->key_table); n != 0)
    table_records<KeyEntry>(sink, elem->key_table, n, entries);
}

}  // namespace acfg::wire

#endif
