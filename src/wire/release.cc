// Release pass: frees an element tree and everything hanging off it, each block once.
#include <cstdlib>

#include "acfg/encode.h"
#include "elem/elem_index.h"
#include "render/cmd_msg.h"
#include "wire/id_entries.h"
#include "wire/prefetch.h"

namespace {

// Removes every entry of the table through the walker, then destroys the table. An empty
// table is not walked, as a walk visits every bucket.
void release_table(GHashTable *table, GHRFunc walker) {
  if (table == nullptr) return;
  if (g_hash_table_size(table) != 0) g_hash_table_foreach_remove(table, walker, nullptr);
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
  acfg_elem_dependency_cleanup(elem);
  release_table(elem->id_table,
                acfg::wire::holds_messages(elem) ? release_message_entry : acfg_filter_str_cleanup);
  release_table(elem->keystr_table, acfg_filter_keystr_cleanup);
  release_table(elem->key_table, acfg_filter_key_cleanup);
  if (elem->text != nullptr) g_string_free(elem->text, TRUE);
  std::free(elem->rxh);
  std::free(elem);
}

void acfg_elem_dependency_cleanup(acfg_elem_info *elem) {
  acfg_elem_dependency *dep = elem->deps;
  while (dep != nullptr) {
    acfg_elem_dependency *next = dep->next;
    std::free(dep);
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
