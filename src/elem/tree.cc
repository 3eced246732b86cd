// The element tree: handle, elements, properties and dependencies.
//
// Elements and dependencies live in singly linked lists that grow at the head, so the
// response carries them newest first; an index beside the element list (elem_index.h)
// finds elements without walking it, so that building a tree of n elements costs n, not
// n squared. Records are allocated with the C library so that exhaustion comes back as
// ACFG_E_NOMEM instead of aborting the service; records, tables and texts come from the
// reuse cache of released trees first (reuse_cache.h). An owned tree keeps its elements
// in storage of its own (owned_tree.h); each operation here hands it on once it has
// checked its arguments.
#include <cstdlib>

#include "acfg/elem.h"
#include "elem/elem_index.h"
#include "elem/elem_internal.h"
#include "elem/owned_ops.h"
#include "elem/reuse_cache.h"
#include "elem/tree_watch.h"
#include "trace/trace.h"

namespace {

constexpr size_t kTextRoom = 128;

}  // namespace

namespace acfg {

uint32_t elem_find(acfg_service_info *hdl, uint32_t elem_id, acfg_elem_info **out) {
  if (hdl == nullptr) return ACFG_E_INVALID;
  return acfg_elem_info_search(hdl, hdl->uuid, elem_id, out);
}

uint32_t elem_find_traced(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                          acfg_elem_info **out) {
  const uint32_t status = acfg_elem_info_search(hdl, uuid, elem_id, out);
  if (status == ACFG_E_NOT_FOUND)
    acfg_trace("ACFG: Unable to find  UUID:%d Elem:%d", uuid, elem_id);
  return status;
}

}  // namespace acfg

void acfg_hdl_init(acfg_service_info **out) {
  if (out == nullptr) return;
  *out = static_cast<acfg_service_info *>(std::calloc(1, sizeof(acfg_service_info)));
  acfg::tree_made(*out);
}

void acfg_owned_hdl_init(acfg_service_info **out) {
  if (out == nullptr) return;
  *out = acfg::owned::tree_new();
  acfg::tree_made(*out);
}

void acfg_srv_default_uuid_set(acfg_service_info *hdl, uint32_t uuid) {
  if (hdl != nullptr) hdl->uuid = uuid;
}

acfg_elem_info *acfg_elem_info_create(uint32_t uuid, uint32_t elem_id, uint32_t elem_arg,
                                      acfg_elem_info *next) {
  using acfg::reuse::Keys;
  acfg::reuse::Cache &cache = acfg::reuse::local();
  acfg_elem_info *elem = acfg::reuse::elem_take(cache);
  if (elem == nullptr) return nullptr;
  elem->uuid = uuid;
  elem->elem_id = elem_id;
  elem->elem_arg = elem_arg;
  elem->next = next;
  elem->id_kind = ACFG_ID_EMPTY;
  elem->text = acfg::reuse::text_take(cache, kTextRoom);
  elem->made_tables[0] = elem->id_table = acfg::reuse::table_take(cache, Keys::kInt);
  elem->made_tables[1] = elem->key_table = acfg::reuse::table_take(cache, Keys::kStr);
  elem->made_tables[2] = elem->keystr_table = acfg::reuse::table_take(cache, Keys::kStr);
  return elem;
}

uint32_t acfg_elem_info_search(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                               acfg_elem_info **out) {
  if (hdl == nullptr || out == nullptr) return ACFG_E_INVALID;
  // Whoever finds an element may change it: a plan of the passes no longer holds.
  acfg::reuse::plan_forget();
  acfg_elem_info *elem = hdl->owned != nullptr ? acfg::owned::elem_find(*hdl->owned, uuid, elem_id)
                                               : acfg::elem_index_find(hdl, uuid, elem_id);
  if (elem == nullptr) return ACFG_E_NOT_FOUND;
  *out = elem;
  return ACFG_OK;
}

uint32_t acfg_elem_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id, uint32_t elem_arg) {
  acfg_elem_info *existing = nullptr;
  const uint32_t found = acfg_elem_info_search(hdl, uuid, elem_id, &existing);
  if (found == ACFG_OK) return ACFG_E_EXISTS;
  if (found != ACFG_E_NOT_FOUND) return found;
  if (hdl->owned != nullptr) {
    if (const uint32_t added = acfg::owned::elem_add(*hdl->owned, uuid, elem_id, elem_arg);
        added != ACFG_OK)
      return added;
  } else {
    // The index's room comes first, so that once the element exists nothing can fail.
    if (!acfg::elem_index_reserve(hdl)) return ACFG_E_NOMEM;
    acfg_elem_info *elem = acfg_elem_info_create(uuid, elem_id, elem_arg, hdl->elems);
    if (elem == nullptr) return ACFG_E_NOMEM;
    hdl->elems = elem;
    acfg::elem_index_add(hdl, elem);
  }
  // The default uuid is taken only once the element is in, so a failed add changes nothing.
  if (hdl->uuid == 0) hdl->uuid = uuid;
  return ACFG_OK;
}

uint32_t acfg_elem_property_set(acfg_service_info *hdl, uint32_t elem_id, uint32_t bits) {
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find(hdl, elem_id, &elem);
  if (status != ACFG_OK) return status;
  acfg::flags_or(elem, bits);
  return ACFG_OK;
}

acfg_elem_dependency *acfg_elem_dependency_create(uint32_t dep_uuid, uint32_t dep_elem_id,
                                                  uint32_t conditional,
                                                  acfg_elem_dependency *next) {
  acfg_elem_dependency *dep = acfg::reuse::dep_take(acfg::reuse::local());
  if (dep == nullptr) return nullptr;
  dep->dep_uuid = dep_uuid;
  dep->dep_elem_id = dep_elem_id;
  dep->conditional = conditional;
  dep->next = next;
  return dep;
}

uint32_t acfg_elem_dependency_add_internal(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                           uint32_t dep_uuid, uint32_t dep_elem_id,
                                           uint32_t conditional) {
  if (hdl == nullptr) return ACFG_E_INVALID;
  uuid = acfg::effective_uuid(hdl, uuid);
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find_traced(hdl, uuid, elem_id, &elem);
  if (status != ACFG_OK) return status;
  if (acfg::owned::Elem *o = acfg::owned::of(elem)) {
    if (const uint32_t added = acfg::owned::dep_add(*o, dep_uuid, dep_elem_id, conditional);
        added != ACFG_OK)
      return added;
  } else {
    acfg_elem_dependency *dep =
        acfg_elem_dependency_create(dep_uuid, dep_elem_id, conditional, elem->deps);
    if (dep == nullptr) return ACFG_E_NOMEM;
    elem->deps = dep;
  }
  if (conditional == 1) acfg::flags_or(elem, ACFG_ELEM_FLAG_COND_DEP);
  return ACFG_OK;
}

uint32_t acfg_elem_dependency_add(acfg_service_info *hdl, uint32_t elem_id, uint32_t dep_uuid,
                                  uint32_t dep_elem_id) {
  return acfg_elem_dependency_add_internal(hdl, 0, elem_id, dep_uuid, dep_elem_id, 0);
}

uint32_t acfg_external_elem_dependency_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                           uint32_t dep_uuid, uint32_t dep_elem_id) {
  return acfg_elem_dependency_add_internal(hdl, uuid, elem_id, dep_uuid, dep_elem_id, 0);
}

uint32_t acfg_elem_intf_dependency_add(acfg_service_info *hdl, uint32_t elem_id,
                                       uint32_t dep_elem_id) {
  return acfg_elem_dependency_add(hdl, elem_id, ACFG_INTF_DEP_UUID, dep_elem_id);
}

uint32_t acfg_elem_conditional_dependency_add(acfg_service_info *hdl, uint32_t elem_id,
                                              uint32_t dep_uuid, uint32_t dep_elem_id) {
  return acfg_elem_dependency_add_internal(hdl, 0, elem_id, dep_uuid, dep_elem_id, 1);
}
