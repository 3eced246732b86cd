// Keys and key strings of an element.
//
// key_table maps a key line to the acfg_key_info it was first added with; a key added
// again keeps its first entry. keystr_table maps a key line to a GString that every call
// appends to. The layouts of both tables' entries are described with acfg_elem_info.
#include <cstdlib>
#include <cstring>

#include "acfg/elem.h"
#include "elem/elem_internal.h"
#include "elem/owned_ops.h"
#include "elem/reuse_cache.h"
#include "trace/trace.h"

namespace {

constexpr size_t kKeyTextRoom = 128;

}  // namespace

namespace acfg {

uint32_t key_add_to_elem(acfg_elem_info *elem, const char *key, uint32_t id, const char *lines,
                         size_t lines_len) {
  if (owned::Elem *o = owned::of(elem)) {
    if (const uint32_t added = owned::key_add(*o, key, id, lines, lines_len); added != ACFG_OK)
      return added;
  } else if (g_hash_table_lookup(elem->key_table, key) == nullptr) {
    reuse::Cache &cache = reuse::local();
    char *key_copy = reuse::key_copy(cache, key);
    if (key_copy == nullptr) {
      acfg_trace("ACFG:(key_add_indent) NO MEMORY ");
      return ACFG_E_NOMEM;
    }
    acfg_key_info *info = reuse::key_record_take(cache);
    if (info == nullptr) {
      std::free(key_copy);
      return ACFG_E_NOMEM;
    }
    info->id = id;
    info->lines = reuse::text_take(cache, lines_len);
    g_string_append_len(info->lines, lines, static_cast<gssize>(lines_len));
    g_hash_table_insert(elem->key_table, key_copy, info);
  }
  is_tlv_set(elem, 0);
  acfg_trace("ACFG: Added(%s) as key as Elem:%d", key, elem_id_of(elem));
  return ACFG_OK;
}

uint32_t key_add_with_lines(acfg_service_info *hdl, uint32_t elem_id, const char *key,
                            const char *lines) {
  if (key == nullptr) return ACFG_E_INVALID;
  acfg_elem_info *elem = nullptr;
  const uint32_t status = elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  const char *const text = lines != nullptr ? lines : "";
  return key_add_to_elem(elem, key, 0, text, std::strlen(text));
}

}  // namespace acfg

uint32_t acfg_elem_key_add_indent(acfg_service_info *hdl, uint32_t elem_id, const char *key,
                                  const acfg_key_info *info) {
  if (key == nullptr || info == nullptr || info->lines == nullptr) return ACFG_E_INVALID;
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  return acfg::key_add_to_elem(elem, key, info->id, info->lines->str, info->lines->len);
}

uint32_t acfg_elem_key_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                           const char *key) {
  if (hdl == nullptr || key == nullptr) return ACFG_E_INVALID;
  acfg_elem_info *elem = nullptr;
  const uint32_t status =
      acfg_elem_info_search(hdl, acfg::effective_uuid(hdl, uuid), elem_id, &elem);
  if (status != ACFG_OK) return status;
  acfg_trace("ACFG:(acfg_elem_key_add) key:%s", key);
  // The element is passed on as found, so the handle's default uuid is never touched.
  return acfg::key_add_to_elem(elem, key, 0, key, std::strlen(key));
}

uint32_t acfg_elem_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id, const char *key,
                                      const char *text, uint32_t level) {
  if (key == nullptr || text == nullptr) return ACFG_E_INVALID;
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  const char *gathered = nullptr;
  if (acfg::owned::Elem *o = acfg::owned::of(elem)) {
    if (const uint32_t added =
            acfg::owned::key_str_add(*o, key, acfg::indent_blanks(level), text, &gathered);
        added != ACFG_OK)
      return added;
  } else {
    auto *entry = static_cast<GString *>(g_hash_table_lookup(elem->keystr_table, key));
    if (entry == nullptr) {
      acfg::reuse::Cache &cache = acfg::reuse::local();
      char *key_copy = acfg::reuse::key_copy(cache, key);
      if (key_copy == nullptr) {
        acfg_trace("ACFG:(key_str_add_indent) NO MEMORY ");
        return ACFG_E_NOMEM;
      }
      entry = acfg::reuse::text_take(cache, kKeyTextRoom);
      g_hash_table_insert(elem->keystr_table, key_copy, entry);
    }
    acfg::indent_append(entry, level);
    g_string_append(entry, text);
    gathered = entry->str;
  }
  acfg::is_tlv_set(elem, 0);
  acfg_trace("ACFG: Added(%s) to key:%s for Elem:%d", text, key, elem_id);
  acfg_trace("ACFG: Added(%s) to key:%s for Elem:%d", gathered, key, elem_id);
  return ACFG_OK;
}
