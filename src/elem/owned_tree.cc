// Owned trees: the handle, elements, dependencies and the command messages kept apart
// (see owned_tree.h).
#include <cstdlib>
#include <cstring>
#include <new>

#include "acfg/encode.h"
#include "elem/owned_ops.h"

namespace acfg::owned {

namespace {

// The handle, the tree and the arena's first block are one allocation, of a size that the
// C library's allocator keeps ready per thread, so that a small answer costs one.
struct HandleHead {
  acfg_service_info hdl;
  Tree tree;
};
constexpr size_t kHandleBytes = 1024;
constexpr size_t kFirstBlockAt = (sizeof(HandleHead) + 7) & ~size_t{7};
static_assert(offsetof(HandleHead, hdl) == 0, "the handle is the allocation's address");
static_assert(kFirstBlockAt + 512 <= kHandleBytes, "the first block holds a small tree");

// The bound of an element with an empty text and nothing else: its header and text records.
constexpr int64_t kElemBound = record_room(ACFG_TLV_ELEM_LEN) + record_room(1);

bool names(const Elem &elem, uint32_t uuid, uint32_t elem_id) {
  return elem.header[kUuid] == uuid && elem.header[kElemId] == elem_id;
}

}  // namespace

acfg_service_info *tree_new() {
  void *block = std::malloc(kHandleBytes);
  if (block == nullptr) return nullptr;
  auto *head = new (block) HandleHead{};
  head->tree.arena.init(static_cast<unsigned char *>(block) + kFirstBlockAt,
                        static_cast<uint32_t>(kHandleBytes - kFirstBlockAt));
  head->hdl.owned = &head->tree;
  return &head->hdl;
}

void tree_free(acfg_service_info *hdl) {
  Tree &tree = *hdl->owned;
  tree.messages.release();
  tree.elems.release();
  for (Index &entries : tree.entries) entries.release();
  tree.arena.release();
  std::free(hdl);
}

acfg_elem_info *elem_find(Tree &tree, uint32_t uuid, uint32_t elem_id) {
  // A generator fills one element at a time, so most lookups end at the first test.
  if (tree.recent != 0 && names(at<Elem>(tree, tree.recent), uuid, elem_id))
    return public_of(&at<Elem>(tree, tree.recent));
  Elem *found = nullptr;
  if (tree.elem_count < kIndexFrom) {
    for_each_elem(tree, [&](Elem &elem) {
      if (found == nullptr && names(elem, uuid, elem_id)) found = &elem;
    });
  } else if (const Ref ref =
                 tree.elems.find(hash_words(uuid, elem_id),
                                 [&](Ref r) { return names(at<Elem>(tree, r), uuid, elem_id); });
             ref != 0) {
    found = &at<Elem>(tree, ref);
  }
  if (found == nullptr) return nullptr;
  tree.recent = found->self;
  return public_of(found);
}

uint32_t elem_add(Tree &tree, uint32_t uuid, uint32_t elem_id, uint32_t elem_arg) {
  if (!bound_fits(tree, kElemBound)) return ACFG_E_NOMEM;
  // The table of elements is made once there are kIndexFrom of them, all at once.
  const bool indexed = tree.elem_count + 1 >= kIndexFrom;
  const bool indexing = tree.elem_count + 1 == kIndexFrom;
  if (indexed && !tree.elems.reserve(indexing ? tree.elem_count + 1 : 1)) return ACFG_E_NOMEM;
  Ref page_ref = tree.newest_page;
  if (page_ref == 0 || at<Page>(tree, page_ref).used == kPageElems) {
    page_ref = tree.arena.alloc(sizeof(Page), alignof(Page));
    if (page_ref == 0) return ACFG_E_NOMEM;
    new (&at<Page>(tree, page_ref)) Page{tree.newest_page, 0, {}};
    tree.newest_page = page_ref;
  }
  Page &page = at<Page>(tree, page_ref);
  const Ref ref = page_ref + static_cast<Ref>(offsetof(Page, elems) + page.used * sizeof(Elem));
  if (indexing)
    for_each_elem(tree, [&](const Elem &elem) {
      tree.elems.insert(hash_words(elem.header[kUuid], elem.header[kElemId]), elem.self);
    });
  if (indexed) tree.elems.insert(hash_words(uuid, elem_id), ref);
  Elem &elem = *new (&page.elems[page.used++]) Elem{};
  elem.header[kUuid] = uuid;
  elem.header[kElemId] = elem_id;
  elem.header[kElemArg] = elem_arg;
  elem.tree_tag = reinterpret_cast<uintptr_t>(&tree) | 1;
  elem.self = ref;
  elem.id_kind = ACFG_ID_EMPTY;
  bound_move(tree, kElemBound);
  tree.recent = ref;
  ++tree.elem_count;
  return ACFG_OK;
}

uint32_t dep_add(Elem &elem, uint32_t dep_uuid, uint32_t dep_elem_id, uint32_t conditional) {
  Tree &tree = tree_of(elem);
  constexpr int64_t kDepBound = record_room(ACFG_TLV_DEPENDENCY_LEN);
  static_assert(ACFG_TLV_DEPENDENCY_LEN == kDepBytes);
  if (!bound_fits(tree, kDepBound) || !run_room(tree.arena, elem.deps, kDepBytes, 0))
    return ACFG_E_NOMEM;
  const uint32_t value[] = {dep_uuid, dep_elem_id, conditional};
  std::memcpy(tree.arena.ptr(elem.deps.at) + elem.deps.len, value, sizeof value);
  elem.deps.len += kDepBytes;
  bound_move(tree, kDepBound);
  return ACFG_OK;
}

void deps_clear(Elem &elem) {
  bound_move(tree_of(elem),
             -int64_t{elem.deps.len / kDepBytes} * record_room(ACFG_TLV_DEPENDENCY_LEN));
  elem.deps.len = 0;
}

Sections *sections_made(Elem &elem) {
  if (elem.sections == 0) {
    Tree &tree = tree_of(elem);
    const Ref ref = tree.arena.alloc(sizeof(Sections), alignof(Sections));
    if (ref == 0) return nullptr;
    new (&at<Sections>(tree, ref)) Sections{};
    elem.sections = ref;
  }
  return sections_of(elem);
}

bool Messages::store(Message &m, const void *bytes, uint32_t len) {
  void *copy = std::malloc(len);
  if (copy == nullptr) return false;
  std::memcpy(copy, bytes, len);
  if (m.slot != 0) {
    std::free(blocks_[m.slot - 1]);
  } else {
    if (count_ == room_) {
      const uint32_t room = room_ != 0 ? 2 * room_ : 8;
      void *grown = std::realloc(blocks_, room * sizeof *blocks_);
      if (grown == nullptr) {
        std::free(copy);
        return false;
      }
      blocks_ = static_cast<void **>(grown);
      room_ = room;
    }
    m.slot = ++count_;
  }
  blocks_[m.slot - 1] = copy;
  m.len = len;
  return true;
}

void Messages::drop(Message &m) {
  if (m.slot != 0) {
    std::free(blocks_[m.slot - 1]);
    blocks_[m.slot - 1] = nullptr;
  }
  m = {};
}

void Messages::release() {
  for (uint32_t i = 0; i < count_; ++i) std::free(blocks_[i]);
  std::free(blocks_);
  *this = Messages();
}

}  // namespace acfg::owned
