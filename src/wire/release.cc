// Release pass: frees an element tree and everything hanging off it, each block once.
#include <cstdlib>

#include "acfg/encode.h"
#include "elem/elem_index.h"
#include "elem/owned_ops.h"
#include "elem/reuse_cache.h"
#include "render/cmd_msg.h"
#include "wire/id_entries.h"
#include "wire/prefetch.h"

namespace {

// Removes every entry of the table through the walker, then hands the emptied table to
// the reuse cache when acfg_elem_info_create() made it, else destroys it. An empty table
// is not walked, as a walk visits every bucket.
void release_table(acfg::reuse::Cache &cache, GHashTable *table, GHRFunc walker,
                   const GHashTable *made, acfg::reuse::Keys keys) {
  if (table == nullptr) return;
  if (g_hash_table_size(table) != 0) g_hash_table_foreach_remove(table, walker, nullptr);
  if (table == made)
    acfg::reuse::table_give(cache, table, keys);
  else
    g_hash_table_destroy(table);
}

// Message entry: the key, and the copy block that begins 44 bytes before the message.
gboolean release_message_entry(gpointer key, gpointer value, gpointer unused) {
  if (value != nullptr) std::free(acfg::cmd_msg::entry_block(value));
  return acfg_filter_tlv_cleanup(key, value, unused);
}

}  // namespace

void acfg_service_info_cleanup(acfg_service_info *hdl) {
  if (hdl == nullptr) return;
  acfg::reuse::plan_forget();
  if (hdl->owned != nullptr) return acfg::owned::tree_free(hdl);
  acfg_elem_info *elem = hdl->elems;
  acfg::wire::Lookahead ahead(elem);
  while (elem != nullptr) {
    acfg_elem_info *next = elem->next;
    ahead.step();
    acfg_element_info_cleanup(elem);
    elem = next;
  }
  acfg::elem_index_release(hdl);
  std::free(hdl);
}

void acfg_element_info_cleanup(acfg_elem_info *elem) {
  // An owned tree's element goes with its tree.
  if (elem == nullptr || acfg::owned::of(elem) != nullptr) return;
  acfg::reuse::plan_forget();
  using acfg::reuse::Keys;
  acfg::reuse::Cache &cache = acfg::reuse::local();
  acfg_elem_dependency_cleanup(elem);
  release_table(cache, elem->id_table,
                acfg::wire::holds_messages(elem) ? release_message_entry : acfg_filter_str_cleanup,
                elem->made_tables[0], Keys::kInt);
  release_table(cache, elem->keystr_table, acfg_filter_keystr_cleanup, elem->made_tables[2],
                Keys::kStr);
  release_table(cache, elem->key_table, acfg_filter_key_cleanup, elem->made_tables[1], Keys::kStr);
  if (elem->text != nullptr) acfg::reuse::text_give(cache, elem->text);
  std::free(elem->rxh);
  acfg::reuse::elem_give(cache, elem);
}

void acfg_elem_dependency_cleanup(acfg_elem_info *elem) {
  if (elem == nullptr) return;
  if (acfg::owned::Elem *owned = acfg::owned::of(elem)) return acfg::owned::deps_clear(*owned);
  acfg::reuse::Cache &cache = acfg::reuse::local();
  acfg_elem_dependency *dep = elem->deps;
  while (dep != nullptr) {
    acfg_elem_dependency *next = dep->next;
    acfg::reuse::dep_give(cache, dep);
    dep = next;
  }
  elem->deps = nullptr;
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
