// Release pass: frees an element tree and everything hanging off it, each block once.
//
// A table with entries is emptied in three steps: its entries are taken into the collected
// list (entries.h), GLib lets go of them and shrinks its bucket arrays to the smallest
// (g_hash_table_steal_all), and only then are the keys and values freed, the blocks of the
// entries ahead asked for first. The large bucket arrays, freed at the end of a removal,
// after thousands of small blocks, made the allocator merge all of those. The entries of
// key strings and keys, their keys, texts and key records, go to the reuse cache, as
// element texts do, and adding keys takes them back: a tree built again after an answer
// frees and allocates no block for them.
#include <cstdlib>

#include "acfg/encode.h"
#include "elem/elem_index.h"
#include "elem/owned_ops.h"
#include "elem/reuse_cache.h"
#include "elem/tree_watch.h"
#include "render/cmd_msg.h"
#include "wire/entries.h"
#include "wire/id_entries.h"
#include "wire/prefetch.h"

namespace {

using acfg::reuse::Cache;
using acfg::reuse::Keys;
using acfg::wire::Entries;
using acfg::wire::Entry;

void fetch_chars(gpointer text) {
  if (text != nullptr) __builtin_prefetch(static_cast<const GString *>(text)->str);
}

// Key-string entry: the key and the text, kept for reuse by the next key string added.
gboolean release_keystr_entry(gpointer key, gpointer value, gpointer user) {
  Cache &cache = *static_cast<Cache *>(user);
  acfg::reuse::key_give(cache, static_cast<char *>(key));
  if (value != nullptr) acfg::reuse::text_give(cache, static_cast<GString *>(value));
  return TRUE;
}

// Key entry: the key, the lines and the record, kept for reuse by the next key added.
gboolean release_key_entry(gpointer key, gpointer value, gpointer user) {
  Cache &cache = *static_cast<Cache *>(user);
  acfg::reuse::key_give(cache, static_cast<char *>(key));
  if (auto *info = static_cast<acfg_key_info *>(value); info != nullptr) {
    if (info->lines != nullptr) acfg::reuse::text_give(cache, info->lines);
    acfg::reuse::key_record_give(cache, info);
  }
  return TRUE;
}

// Message entry: the key, and the copy block that begins 44 bytes before the message.
gboolean release_message_entry(gpointer key, gpointer value, gpointer unused) {
  if (value != nullptr) std::free(acfg::cmd_msg::entry_block(value));
  return acfg_filter_tlv_cleanup(key, value, unused);
}

// Removes and frees every entry of the table by release(key, value, null), asking ahead
// for what inner(value) names inside each value; then hands the emptied table to the
// reuse cache when acfg_elem_info_create() made it, else destroys it.
template <typename Release, typename Inner>
void release_table(Cache &cache, Entries &entries, GHashTable *table, const GHashTable *made,
                   Keys keys, Release &&release, Inner &&inner) {
  if (table == nullptr) return;
  if (const guint n = g_hash_table_size(table); n != 0) {
    if (entries.collect(table, n)) {
      g_hash_table_steal_all(table);
      walk(
          entries, [&inner](const Entry &e) { inner(e.value); },
          [&release, &cache](const Entry &e) { release(e.key, e.value, &cache); });
    } else {
      g_hash_table_foreach_remove(table, release, &cache);
    }
  }
  if (table == made)
    acfg::reuse::table_give(cache, table, keys);
  else
    g_hash_table_destroy(table);
}

void dependencies_release(Cache &cache, acfg_elem_info *elem) {
  acfg_elem_dependency *dep = elem->deps;
  while (dep != nullptr) {
    acfg_elem_dependency *next = dep->next;
    acfg::reuse::dep_give(cache, dep);
    dep = next;
  }
  elem->deps = nullptr;
}

void element_release(Cache &cache, Entries &entries, acfg_elem_info *elem) {
  dependencies_release(cache, elem);
  if (acfg::wire::holds_messages(elem))
    release_table(cache, entries, elem->id_table, elem->made_tables[0], Keys::kInt,
                  release_message_entry, [](gpointer v) {
                    if (v != nullptr) __builtin_prefetch(acfg::cmd_msg::entry_block(v));
                  });
  else
    release_table(cache, entries, elem->id_table, elem->made_tables[0], Keys::kInt,
                  acfg_filter_str_cleanup, fetch_chars);
  release_table(cache, entries, elem->keystr_table, elem->made_tables[2], Keys::kStr,
                release_keystr_entry, fetch_chars);
  release_table(cache, entries, elem->key_table, elem->made_tables[1], Keys::kStr,
                release_key_entry, [](gpointer v) {
                  if (v != nullptr) __builtin_prefetch(static_cast<acfg_key_info *>(v)->lines);
                });
  if (elem->text != nullptr) acfg::reuse::text_give(cache, elem->text);
  std::free(elem->rxh);
  acfg::reuse::elem_give(cache, elem);
}

}  // namespace

void acfg_service_info_cleanup(acfg_service_info *hdl) {
  if (hdl == nullptr || !acfg::tree_release_allowed(hdl, "acfg_service_info_cleanup")) return;
  acfg::reuse::plan_forget();
  if (hdl->owned != nullptr) return acfg::owned::tree_free(hdl);
  Cache &cache = acfg::reuse::local();
  Entries entries(acfg::reuse::room(cache, acfg::reuse::RoomUse::kEntries));
  acfg_elem_info *elem = hdl->elems;
  acfg::wire::Lookahead ahead(elem);
  while (elem != nullptr) {
    acfg_elem_info *next = elem->next;
    ahead.step();
    element_release(cache, entries, elem);
    elem = next;
  }
  acfg::elem_index_release(hdl);
  std::free(hdl);
  acfg::reuse::rooms_settle(cache);
}

void acfg_element_info_cleanup(acfg_elem_info *elem) {
  // An owned tree's element goes with its tree.
  if (elem == nullptr || acfg::owned::of(elem) != nullptr) return;
  acfg::reuse::plan_forget();
  Cache &cache = acfg::reuse::local();
  Entries entries(acfg::reuse::room(cache, acfg::reuse::RoomUse::kEntries));
  element_release(cache, entries, elem);
  acfg::reuse::rooms_settle(cache);
}

void acfg_elem_dependency_cleanup(acfg_elem_info *elem) {
  if (elem == nullptr) return;
  if (acfg::owned::Elem *owned = acfg::owned::of(elem)) return acfg::owned::deps_clear(*owned);
  dependencies_release(acfg::reuse::local(), elem);
}

gboolean acfg_filter_str_cleanup(gpointer key, gpointer value, gpointer) {
  std::free(key);
  if (value != nullptr) g_string_free(static_cast<GString *>(value), TRUE);
  return TRUE;
}

gboolean acfg_filter_keystr_cleanup(gpointer key, gpointer value, gpointer unused) {
  return acfg_filter_str_cleanup(key, value, unused);
}

gboolean acfg_filter_key_cleanup(gpointer key, gpointer value, gpointer) {
  std::free(key);
  if (auto *info = static_cast<acfg_key_info *>(value); info != nullptr) {
    if (info->lines != nullptr) g_string_free(info->lines, TRUE);
    std::free(info);
  }
  return TRUE;
}

gboolean acfg_filter_tlv_cleanup(gpointer key, gpointer, gpointer) {
  std::free(key);
  return TRUE;
}
