// The index of a tree's elements (see elem_index.h).
#include "elem/elem_index.h"

#include <cstdlib>

// The slots lie in pages of 64 and the pages in directories of 64, every block far below
// the size from which the C library's allocator merges its cached free blocks: one table
// in a single block of that size would make each tree's first large allocation pay for
// merging all that the last tree's release freed, and the small allocations after it
// slower. Up to 125 directories keep the top block small too (256000 elements).
namespace {

constexpr uint32_t kFanShift = 6, kFan = 1u << kFanShift;  // 512-byte blocks
using Page = acfg_elem_info *[kFan];
using Directory = Page *[kFan];

}  // namespace

struct acfg_elem_index {
  acfg_elem_info *head;  // the list's head when the index last matched it
  uint32_t count;        // elements indexed
  uint32_t mask;         // slots - 1; the slot count is a power of two, at least kFan
  Directory **top;       // the directories of the slots' pages; null slots are free
};

namespace acfg {

namespace {

constexpr uint32_t kSlotsMin = kFan;
// A list shorter than this is walked: a walk of a few elements costs less than the
// index's allocations.
constexpr uint32_t kIndexFrom = 8;

uint32_t page_count(const acfg_elem_index &index) {
  return (index.mask + 1) >> kFanShift;
}

uint32_t directory_count(const acfg_elem_index &index) {
  return (page_count(index) + kFan - 1) >> kFanShift;
}

Page *&page(const acfg_elem_index &index, uint32_t p) {
  return (*index.top[p >> kFanShift])[p & (kFan - 1)];
}

acfg_elem_info *&slot(const acfg_elem_index &index, uint32_t at) {
  return (*page(index, at >> kFanShift))[at & (kFan - 1)];
}

void index_free(acfg_elem_index *index) {
  if (index == nullptr) return;
  if (index->top != nullptr) {
    for (uint32_t d = 0; d < directory_count(*index); ++d) {
      if (index->top[d] == nullptr) continue;
      for (Page *p : *index->top[d]) std::free(p);
      std::free(index->top[d]);
    }
  }
  std::free(index->top);
  std::free(index);
}

uint32_t slot_of(uint32_t uuid, uint32_t elem_id, uint32_t mask) {
  // A 64-bit mix of both words, so that runs of ids and of uuids spread over the table.
  uint64_t h = (static_cast<uint64_t>(uuid) << 32 | elem_id) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return static_cast<uint32_t>(h) & mask;
}

void place(acfg_elem_index &index, acfg_elem_info *elem) {
  uint32_t at = slot_of(elem->uuid, elem->elem_id, index.mask);
  while (slot(index, at) != nullptr) at = (at + 1) & index.mask;
  slot(index, at) = elem;
  ++index.count;
}

// The first element from the head, as a walk of the list finds it, wins: each is placed
// only when no element with its (uuid, elem_id) is there yet.
bool indexed(const acfg_elem_index &index, const acfg_elem_info *elem) {
  for (uint32_t at = slot_of(elem->uuid, elem->elem_id, index.mask); slot(index, at) != nullptr;
       at = (at + 1) & index.mask)
    if (slot(index, at)->uuid == elem->uuid && slot(index, at)->elem_id == elem->elem_id)
      return true;
  return false;
}

// Gives the index its directories and its empty pages; false when one cannot be
// allocated.
bool pages_allocated(acfg_elem_index &index) {
  index.top = static_cast<Directory **>(std::calloc(directory_count(index), sizeof(Directory *)));
  if (index.top == nullptr) return false;
  for (uint32_t d = 0; d < directory_count(index); ++d) {
    index.top[d] = static_cast<Directory *>(std::calloc(1, sizeof(Directory)));
    if (index.top[d] == nullptr) return false;
  }
  for (uint32_t p = 0; p < page_count(index); ++p) {
    page(index, p) = static_cast<Page *>(std::calloc(1, sizeof(Page)));
    if (page(index, p) == nullptr) return false;
  }
  return true;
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
  if (index == nullptr) return nullptr;
  *index = {hdl->elems, 0, slots - 1, nullptr};
  if (!pages_allocated(*index)) {
    index_free(index);
    return nullptr;
  }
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

// The tree's index when it matches the list, else null. A stale one (the list's head has
// changed behind it) is dropped.
const acfg_elem_index *matching_index(acfg_service_info *hdl) {
  if (hdl->index != nullptr && hdl->index->head != hdl->elems) elem_index_release(hdl);
  return hdl->index;
}

// True when the list holds fewer than n elements.
bool shorter_than(const acfg_service_info *hdl, uint32_t n) {
  const acfg_elem_info *elem = hdl->elems;
  for (uint32_t i = 0; i < n; ++i, elem = elem->next)
    if (elem == nullptr) return true;
  return false;
}

}  // namespace

acfg_elem_info *elem_index_find(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id) {
  const acfg_elem_index *index = matching_index(hdl);
  if (index == nullptr && !shorter_than(hdl, kIndexFrom) && index_rebuild(hdl, list_length(hdl)))
    index = hdl->index;
  if (index != nullptr) {
    for (uint32_t at = slot_of(uuid, elem_id, index->mask); slot(*index, at) != nullptr;
         at = (at + 1) & index->mask) {
      acfg_elem_info *elem = slot(*index, at);
      if (elem->uuid == uuid && elem->elem_id == elem_id) return elem;
    }
    return nullptr;
  }
  for (acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next)
    if (elem->elem_id == elem_id && elem->uuid == uuid) return elem;
  return nullptr;
}

bool elem_index_reserve(acfg_service_info *hdl) {
  const acfg_elem_index *index = matching_index(hdl);
  if (index == nullptr)
    return shorter_than(hdl, kIndexFrom - 1) || index_rebuild(hdl, list_length(hdl) + 1);
  if (index->count + 1 <= (index->mask + 1) / 2) return true;
  // The smallest table that holds one more is twice the size of this one.
  return index_rebuild(hdl, index->count + 1);
}

void elem_index_add(acfg_service_info *hdl, acfg_elem_info *elem) {
  if (hdl->index == nullptr) return;  // a short list goes without
  place(*hdl->index, elem);
  hdl->index->head = elem;
}

void elem_index_release(acfg_service_info *hdl) {
  index_free(hdl->index);
  hdl->index = nullptr;
}

}  // namespace acfg
