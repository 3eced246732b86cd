// The index of a tree's elements (see elem_index.h).
#include "elem/elem_index.h"

#include <cstdlib>

struct acfg_elem_index {
  acfg_elem_info *head;    // the list's head when the index last matched it
  uint32_t count;          // elements indexed
  uint32_t mask;           // slots - 1; the slot count is a power of two
  acfg_elem_info **slots;  // null where no element is
};

namespace acfg {

namespace {

constexpr uint32_t kSlotsMin = 16;

uint32_t slot_of(uint32_t uuid, uint32_t elem_id, uint32_t mask) {
  // A 64-bit mix of both words, so that runs of ids and of uuids spread over the table.
  uint64_t h = (static_cast<uint64_t>(uuid) << 32 | elem_id) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return static_cast<uint32_t>(h) & mask;
}

void place(acfg_elem_index &index, acfg_elem_info *elem) {
  uint32_t at = slot_of(elem->uuid, elem->elem_id, index.mask);
  while (index.slots[at] != nullptr) at = (at + 1) & index.mask;
  index.slots[at] = elem;
  ++index.count;
}

// The first element from the head, as a walk of the list finds it, wins: each is placed
// only when no element with its (uuid, elem_id) is there yet.
bool indexed(const acfg_elem_index &index, const acfg_elem_info *elem) {
  for (uint32_t at = slot_of(elem->uuid, elem->elem_id, index.mask);
       index.slots[at] != nullptr; at = (at + 1) & index.mask)
    if (index.slots[at]->uuid == elem->uuid && index.slots[at]->elem_id == elem->elem_id)
      return true;
  return false;
}

// A new index of room for at least wanted elements over the tree's list; null when it
// cannot be allocated.
acfg_elem_index *index_new(const acfg_service_info *hdl, uint32_t wanted) {
  uint32_t slots = kSlotsMin;
  while (slots / 2 < wanted) {
    if (slots > UINT32_MAX / 4) return nullptr;
    slots *= 2;
  }
  auto *index = static_cast<acfg_elem_index *>(std::malloc(sizeof(acfg_elem_index)));
  auto **table = static_cast<acfg_elem_info **>(std::calloc(slots, sizeof(acfg_elem_info *)));
  if (index == nullptr || table == nullptr) {
    std::free(index);
    std::free(table);
    return nullptr;
  }
  *index = {hdl->elems, 0, slots - 1, table};
  for (acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next)
    if (!indexed(*index, elem)) place(*index, elem);
  return index;
}

uint32_t list_length(const acfg_service_info *hdl) {
  uint32_t n = 0;
  for (const acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next) ++n;
  return n;
}

// Replaces the tree's index by one of room for wanted elements; false when it cannot be
// allocated, the old index staying as it was.
bool index_rebuild(acfg_service_info *hdl, uint32_t wanted) {
  acfg_elem_index *index = index_new(hdl, wanted);
  if (index == nullptr) return false;
  elem_index_release(hdl);
  hdl->index = index;
  return true;
}

// The tree's index, made again when the list has changed behind it; null when there is
// none and none can be made.
acfg_elem_index *current_index(acfg_service_info *hdl) {
  if (hdl->index != nullptr && hdl->index->head == hdl->elems) return hdl->index;
  if (!index_rebuild(hdl, list_length(hdl))) return nullptr;
  return hdl->index;
}

}  // namespace

acfg_elem_info *elem_index_find(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id) {
  if (hdl->elems == nullptr) return nullptr;  // an empty tree needs no index yet
  if (const acfg_elem_index *index = current_index(hdl); index != nullptr) {
    for (uint32_t at = slot_of(uuid, elem_id, index->mask); index->slots[at] != nullptr;
         at = (at + 1) & index->mask) {
      acfg_elem_info *elem = index->slots[at];
      if (elem->uuid == uuid && elem->elem_id == elem_id) return elem;
    }
    return nullptr;
  }
  for (acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next)
    if (elem->elem_id == elem_id && elem->uuid == uuid) return elem;
  return nullptr;
}

bool elem_index_reserve(acfg_service_info *hdl) {
  const acfg_elem_index *index = current_index(hdl);
  if (index == nullptr) return false;
  if (index->count + 1 <= (index->mask + 1) / 2) return true;
  // The smallest table that holds one more is twice the size of this one.
  return index_rebuild(hdl, index->count + 1);
}

void elem_index_add(acfg_service_info *hdl, acfg_elem_info *elem) {
  place(*hdl->index, elem);
  hdl->index->head = elem;
}

void elem_index_release(acfg_service_info *hdl) {
  if (hdl->index == nullptr) return;
  std::free(hdl->index->slots);
  std::free(hdl->index);
  hdl->index = nullptr;
}

}  // namespace acfg
