// Owned trees: the handle, the elements and their images (see owned_tree.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "acfg/encode.h"
#include "elem/owned_ops.h"

namespace acfg::owned {

namespace {

// The handle, the tree, the first scratch and the arena's first block are one allocation,
// of a size that the C library's allocator keeps ready per thread, so that a small answer
// costs one.
struct HandleHead {
  acfg_service_info hdl;
  Tree tree;
};
constexpr size_t kHandleBytes = 1024;
constexpr uint32_t kScratchFirst = 256;
constexpr size_t kScratchAt = (sizeof(HandleHead) + 7) & ~size_t{7};
constexpr size_t kFirstBlockAt = kScratchAt + kScratchFirst;
static_assert(offsetof(HandleHead, hdl) == 0, "the handle is the allocation's address");
static_assert(kFirstBlockAt + sizeof(Page) + 64 <= kHandleBytes, "the first block holds a page");
// The elements that the table of elements starts with are all on the newest page.
static_assert(kIndexFrom <= kPageElems);

// Room before a new element's image, for its first dependencies.
constexpr uint32_t kNewFront = 3 * kDepRoom;
// An element's image when it is added: its header and an empty text.
constexpr uint32_t kNewImage = kHeaderRoom + static_cast<uint32_t>(text_room(0));

bool names(const Tree &tree, const Elem &elem, uint32_t uuid, uint32_t elem_id) {
  return header_word(tree, elem, kUuid) == uuid && header_word(tree, elem, kElemId) == elem_id;
}

Elem *newest_of(const Tree &tree) {
  if (tree.newest_page == 0) return nullptr;
  Page &page = at<Page>(tree, tree.newest_page);
  return &page.elems[page.used - 1];
}

void place_set(Elem &elem, Place place) {
  elem.kind = (elem.kind & ~kind::kPlaceMask) | static_cast<uint32_t>(place);
}

// Moves the newest element's image from the scratch into the heads strip, right before
// the image of the element added before it.
bool sealed(Tree &tree) {
  Elem *const newest = newest_of(tree);
  if (newest == nullptr || place_of(*newest) != Place::kScratch) return true;
  const Ref to = tree.heads.place(tree.arena, newest->len, Strip::Way::kDown);
  if (to == 0) return false;
  std::memcpy(tree.arena.ptr(to), image_of(tree, *newest), newest->len);
  place_set(*newest, Place::kHeads);
  newest->at = to;
  newest->front = 0;
  newest->room = newest->len;
  return true;
}

// Makes the scratch room bytes, keeping the len bytes at from and moving them to to.
bool scratch_made(Tree &tree, uint32_t room, uint32_t from, uint32_t to, uint32_t len) {
  if (room > tree.scratch_room) {
    const uint32_t grown = std::max(room, 2 * tree.scratch_room);
    auto *scratch = static_cast<unsigned char *>(
        tree.scratch_owned ? std::realloc(tree.scratch, grown) : std::malloc(grown));
    if (scratch == nullptr) return false;
    if (!tree.scratch_owned) std::memcpy(scratch, tree.scratch, tree.scratch_room);
    tree.scratch = scratch;
    tree.scratch_room = grown;
    tree.scratch_owned = true;
  }
  std::memmove(tree.scratch + to, tree.scratch + from, len);
  return true;
}

}  // namespace

acfg_service_info *tree_new() {
  void *block = std::malloc(kHandleBytes);
  if (block == nullptr) return nullptr;
  auto *head = new (block) HandleHead{};
  Tree &tree = head->tree;
  tree.scratch = static_cast<unsigned char *>(block) + kScratchAt;
  tree.scratch_room = kScratchFirst;
  tree.arena.init(static_cast<unsigned char *>(block) + kFirstBlockAt,
                  static_cast<uint32_t>(kHandleBytes - kFirstBlockAt));
  head->hdl.owned = &tree;
  return &head->hdl;
}

void tree_free(acfg_service_info *hdl) {
  Tree &tree = *hdl->owned;
  if (tree.scratch_owned) std::free(tree.scratch);
  tree.elems.release();
  tree.arena.release();
  std::free(hdl);
}

acfg_elem_info *elem_find(Tree &tree, uint32_t uuid, uint32_t elem_id) {
  // A generator fills one element at a time, so most lookups end at the first test.
  if (tree.recent != nullptr && names(tree, *tree.recent, uuid, elem_id))
    return public_of(tree.recent);
  Elem *found = nullptr;
  if (tree.elem_count < kIndexFrom) {
    for_each_elem(tree, [&](Elem &elem) {
      if (found == nullptr && names(tree, elem, uuid, elem_id)) found = &elem;
    });
  } else if (const Ref ref = tree.elems.find(
                 hash_words(uuid, elem_id),
                 [&](Ref r) { return names(tree, at<Elem>(tree, r), uuid, elem_id); });
             ref != 0) {
    found = &at<Elem>(tree, ref);
  }
  if (found == nullptr) return nullptr;
  tree.recent = found;
  return public_of(found);
}

uint32_t elem_add(Tree &tree, uint32_t uuid, uint32_t elem_id, uint32_t elem_arg) {
  if (!bound_fits(tree, kNewImage)) return ACFG_E_NOMEM;
  // The table of elements is made once there are kIndexFrom of them, all at once.
  const bool indexed = tree.elem_count + 1 >= kIndexFrom;
  const bool indexing = tree.elem_count + 1 == kIndexFrom;
  if (indexed && !tree.elems.reserve(indexing ? tree.elem_count + 1 : 1)) return ACFG_E_NOMEM;
  Ref page_ref = tree.newest_page;
  if (page_ref == 0 || at<Page>(tree, page_ref).used == kPageElems) {
    page_ref = tree.arena.alloc(sizeof(Page), alignof(Page));
    if (page_ref == 0) return ACFG_E_NOMEM;
  }
  // The element before takes its place in the heads strip, leaving the scratch to this one.
  if (!sealed(tree)) return ACFG_E_NOMEM;
  if (page_ref != tree.newest_page) {
    new (&at<Page>(tree, page_ref)) Page{tree.newest_page, 0, {}};
    tree.newest_page = page_ref;
  }
  Page &page = at<Page>(tree, page_ref);
  if (indexing)
    for (uint32_t i = 0; i < page.used; ++i)
      tree.elems.insert(hash_words(header_word(tree, page.elems[i], kUuid),
                                   header_word(tree, page.elems[i], kElemId)),
                        page_ref + static_cast<Ref>(offsetof(Page, elems) + i * sizeof(Elem)));
  const Ref ref = page_ref + static_cast<Ref>(offsetof(Page, elems) + page.used * sizeof(Elem));
  if (indexed) tree.elems.insert(hash_words(uuid, elem_id), ref);
  Elem &elem = *new (&page.elems[page.used++]) Elem{};
  elem.kind = static_cast<uint32_t>(Place::kScratch);
  elem.front = kNewFront;
  elem.len = kNewImage;
  elem.room = tree.scratch_room;
  elem.tree_tag = reinterpret_cast<uintptr_t>(&tree) | 1;
  // Words stored one by one: a value gathered on the stack and copied at once would be
  // read back before its parts have reached memory, which stalls the copy.
  unsigned char *const image = image_of(tree, elem);
  record_open(image, ACFG_TLV_ELEM, kHeaderWords * 4);
  header_word_set(tree, elem, kUuid, uuid);
  header_word_set(tree, elem, kElemId, elem_id);
  header_word_set(tree, elem, kElemArg, elem_arg);
  header_word_set(tree, elem, kFlags, 0);
  header_word_set(tree, elem, kIsTlv, 0);
  record_put(image + kHeaderRoom, ACFG_TLV_TEXT, 1, "");
  bound_move(tree, kNewImage);
  tree.recent = &elem;
  ++tree.elem_count;
  return ACFG_OK;
}

namespace {

// Moves the header record from from to to, which may overlap, through registers.
void header_move(unsigned char *to, const unsigned char *from) {
  static_assert(kHeaderRoom == 28);
  const auto a = unaligned::load<uint64_t>(from), b = unaligned::load<uint64_t>(from, 8),
             c = unaligned::load<uint64_t>(from, 16);
  const auto d = unaligned::load<uint32_t>(from, 24);
  unaligned::store(to, 0, a);
  unaligned::store(to, 8, b);
  unaligned::store(to, 16, c);
  unaligned::store(to, 24, d);
}

// Room in the element's image for front bytes before it and back bytes after it. An image
// in the scratch grows the scratch; one elsewhere grows in place at the arena's end, or
// moves to the arena's end with room to spare, so that a generator that goes on filling
// an older element copies its image a few times only.
bool image_room(Tree &tree, Elem &elem, uint32_t front, uint64_t back) {
  const uint64_t spare = uint64_t{elem.room} - elem.front - elem.len;
  if (elem.front >= front && spare >= back) return true;
  if (elem.front >= front && place_of(elem) == Place::kArena && back - spare <= UINT32_MAX &&
      tree.arena.extend(elem.at, elem.room, static_cast<uint32_t>(back - spare))) {
    elem.room += static_cast<uint32_t>(back - spare);
    return true;
  }
  const uint64_t new_front = elem.front >= front ? elem.front : front + uint64_t{elem.len};
  const uint64_t new_back = spare >= back ? spare : back + uint64_t{elem.len};
  const uint64_t room = new_front + elem.len + new_back;
  if (room > UINT32_MAX) return false;
  if (place_of(elem) == Place::kScratch) {
    if (!scratch_made(tree, static_cast<uint32_t>(room), elem.front,
                      static_cast<uint32_t>(new_front), elem.len))
      return false;
    elem.room = tree.scratch_room;
  } else {
    const Ref to = tree.arena.alloc(room, alignof(uint64_t));
    if (to == 0) return false;
    std::memcpy(tree.arena.ptr(to) + new_front, image_of(tree, elem), elem.len);
    place_set(elem, Place::kArena);
    elem.at = to;
    elem.room = static_cast<uint32_t>(room);
  }
  elem.front = static_cast<uint32_t>(new_front);
  return true;
}

}  // namespace

uint32_t dep_add(Elem &elem, uint32_t dep_uuid, uint32_t dep_elem_id, uint32_t conditional) {
  Tree &tree = tree_of(elem);
  // The count of an element's dependencies has the bits of kind above the others.
  if (deps_of(elem) == UINT32_MAX >> kind::kDepsShift || !bound_fits(tree, kDepRoom) ||
      !image_room(tree, elem, kDepRoom, 0))
    return ACFG_E_NOMEM;
  // The newest dependency goes right after the header, which moves into the room before.
  unsigned char *const image = image_of(tree, elem) - kDepRoom;
  header_move(image, image + kDepRoom);
  unsigned char *const dep = image + kHeaderRoom;
  record_open(dep, ACFG_TLV_DEPENDENCY, 3 * 4);
  unaligned::store(record_value(dep), 0, dep_uuid);
  unaligned::store(record_value(dep), 4, dep_elem_id);
  unaligned::store(record_value(dep), 8, conditional);
  elem.front -= kDepRoom;
  elem.len += kDepRoom;
  elem.kind += 1u << kind::kDepsShift;
  bound_move(tree, kDepRoom);
  return ACFG_OK;
}

void deps_clear(Elem &elem) {
  Tree &tree = tree_of(elem);
  const uint32_t bytes = deps_of(elem) * kDepRoom;
  unsigned char *const image = image_of(tree, elem);
  header_move(image + bytes, image);
  elem.front += bytes;
  elem.len -= bytes;
  elem.kind &= (1u << kind::kDepsShift) - 1;
  bound_move(tree, -int64_t{bytes});
}

uint32_t text_add(Elem &elem, std::string_view indent, const char *str) {
  const size_t n = std::strlen(str);
  const uint64_t more = indent.size() + uint64_t{n};
  if (more == 0) return ACFG_OK;
  Tree &tree = tree_of(elem);
  const uint32_t chars = record_length(text_record_of(tree, elem)) - 1;
  const auto delta = static_cast<int64_t>(text_room(chars + more) - text_room(chars));
  if (!bound_fits(tree, delta) || !image_room(tree, elem, 0, static_cast<uint64_t>(delta)))
    return ACFG_E_NOMEM;
  unsigned char *const text = text_record_of(tree, elem);
  const uint32_t old_room = record_room_at(text);
  // The saved copy's record follows the text.
  if (has_saved(elem))
    std::memmove(text + old_room + delta, text + old_room, record_room_at(text + old_room));
  text_record_append(text, indent, str, n);
  elem.len += static_cast<uint32_t>(delta);
  bound_move(tree, delta);
  return ACFG_OK;
}

uint32_t saved_copy_store(Elem &elem, const void *message, uint32_t len) {
  Tree &tree = tree_of(elem);
  const uint32_t text_at = static_cast<uint32_t>(text_record_of(tree, elem) - image_of(tree, elem));
  const uint32_t saved_at = text_at + record_room_at(image_of(tree, elem) + text_at);
  const int64_t old = has_saved(elem) ? record_room_at(image_of(tree, elem) + saved_at) : 0;
  const int64_t delta = static_cast<int64_t>(record_room(len)) - old;
  if (bound_fits(tree, delta) && image_room(tree, elem, 0, delta > 0 ? delta : 0)) {
    record_put(image_of(tree, elem) + saved_at, ACFG_TLV_MESSAGE, len, message);
    elem.len = static_cast<uint32_t>(elem.len + delta);
    elem.kind |= kind::kSaved;
    bound_move(tree, delta);
    return ACFG_OK;
  }
  // The full contract frees the old copy before it copies the new one.
  elem.len = static_cast<uint32_t>(elem.len - old);
  elem.kind &= ~kind::kSaved;
  bound_move(tree, -old);
  return ACFG_E_NOMEM;
}

}  // namespace acfg::owned
