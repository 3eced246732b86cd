// Owned trees (acfg_owned_hdl_init): element trees whose records the library keeps in
// storage of its own, laid out for the passes over them.
//
// A generator that builds its tree only through the library's operations does not need
// the records of acfg/elem.h, whose every element carries three hash tables and whose
// every string and entry is a heap block of its own. An owned tree keeps what it sends
// already encoded (owned_records.h), so that the encoding pass copies it, where it lies
// side by side in one copy:
//
//   Elem     one element, eight to a Page, so that a pass walks the elements as one
//            sequence, newest first, as the list of a full tree does. It names its image
//            and its sections.
//   image    the element's records up to its tables: header, dependencies newest first,
//            text and saved command copy. The newest element's image is built in the
//            tree's scratch, with room before it for dependencies (each goes between the
//            header, which moves, and the one before) and after it for text. When the
//            next element is added, the image moves to the heads strip, which grows
//            downwards, each image right before the one of the element added before: a
//            generator that fills one element after another leaves the images in the
//            order they are sent, side by side. An image that must grow after that moves
//            to the arena, with room to spare.
//   Table    one table of an element's sections: the entries' records in a strip that
//            grows upwards, in insertion order, which is the order they are sent in, and
//            an EntryMeta per entry, in the same order, naming them. An entry that must
//            grow grows in place when it is the strip's last, else moves to its end.
//
// The tree keeps the bound of its records as they are added, so that the size pass reads
// one word. Elements are found through a table of the tree (owned_index.h) from kIndexFrom
// elements on, and a table's entries through a table of its own from kScanMax entries on;
// until then they are walked.
//
// The element that acfg_elem_info_search() hands out is the address of an Elem: to the
// library's operations it names the element, and the exported passes tell it from an
// acfg_elem_info by the word where that record keeps its text (of()).
#ifndef ACFG_SRC_ELEM_OWNED_TREE_H
#define ACFG_SRC_ELEM_OWNED_TREE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "acfg/elem.h"
#include "elem/owned_arena.h"
#include "elem/owned_index.h"
#include "elem/owned_records.h"

namespace acfg::owned {

// Bytes kept contiguous, their length beside them; a table's EntryMetas.
struct Run {
  Ref at;         // 0: empty, nothing allocated
  uint32_t len;   // bytes
  uint32_t room;  // bytes allocated at at
};

// Where an element's image lies.
enum class Place : uint32_t { kScratch = 0, kHeads = 1, kArena = 2 };

// The image's layout: the header record, deps dependency records, the text record, then
// the saved copy's record when there is one. Word positions in the header's value:
enum HeaderWord { kUuid, kElemId, kElemArg, kFlags, kIsTlv, kHeaderWords };
constexpr uint32_t kHeaderRoom = static_cast<uint32_t>(record_room(kHeaderWords * 4));
constexpr uint32_t kDepRoom = static_cast<uint32_t>(record_room(3 * 4));

struct Elem {
  Ref sections;    // 0 until the element has a table entry
  uint32_t kind;   // Place, acfg_id_kind, a saved copy, the number of dependencies
  Ref at;          // the image's block (kHeads, kArena)
  uint32_t len;    // the image's bytes
  uint32_t front;  // room before the image in its block
#if UINTPTR_MAX > 0xFFFFFFFFu
  uint32_t room;  // the block's bytes, in the word that a 64-bit tag leaves free
#endif
  // Where acfg_elem_info keeps its text: the owning tree's address with bit 0 set.
  uintptr_t tree_tag;
#if UINTPTR_MAX == 0xFFFFFFFFu
  uint32_t room;
#endif
};

// The fields of Elem::kind.
namespace kind {
constexpr uint32_t kPlaceMask = 0x3, kIdKindShift = 2, kIdKindMask = 0x3 << kIdKindShift;
constexpr uint32_t kSaved = 1u << 4, kDepsShift = 5;
}  // namespace kind

inline Place place_of(const Elem &e) {
  return static_cast<Place>(e.kind & kind::kPlaceMask);
}
inline acfg_id_kind id_kind_of(const Elem &e) {
  return static_cast<acfg_id_kind>((e.kind & kind::kIdKindMask) >> kind::kIdKindShift);
}
inline bool has_saved(const Elem &e) {
  return (e.kind & kind::kSaved) != 0;
}
inline uint32_t deps_of(const Elem &e) {
  return e.kind >> kind::kDepsShift;
}

constexpr uint32_t kPageElems = 8;

struct Page {
  Ref older;  // the page before, 0 for the first
  uint32_t used;
  Elem elems[kPageElems];
};

enum TableKind { kIds, kKeystrs, kKeys, kTables };

// One entry's records in its table's strip: [at, at + len), with room bytes there.
struct EntryMeta {
  Ref at;
  uint32_t len;
  uint32_t room;
};

// The records of each kind of entry, where the key is found:
//   kIds      [3: interface index][2: text] or [3][5: message]; index at value of the first
//   kKeystrs  [6: key][2: text]; key at value of the first
//   kKeys     [7: id][7: lines][2: key]; key at value of the third
struct Table {
  Strip strip;
  Run metas;
  Index index;  // from kScanMax entries on: the key's hash, the entry's number + 1
};

struct Sections {
  Table tables[kTables];
};

// Elements walked before the tree's table of them is made, and a table's entries walked
// before its own table is.
constexpr uint32_t kIndexFrom = 8, kScanMax = 8;

}  // namespace acfg::owned

struct acfg_owned_tree {
  acfg::owned::Arena arena;
  acfg::owned::Index elems;          // by (uuid, elem_id)
  acfg::owned::Strip heads;          // images of elements added before the newest, downwards
  unsigned char *scratch = nullptr;  // the newest element's image; in the handle at first
  uint32_t scratch_room = 0;
  bool scratch_owned = false;  // the scratch is a block of the C library
  acfg::owned::Ref newest_page = 0;
  acfg::owned::Elem *recent = nullptr;  // the element found last: the next lookup tries it first
  uint32_t elem_count = 0;
  uint32_t bound = 0;  // what the size pass returns on the drawn layout
};

namespace acfg::owned {

using Tree = acfg_owned_tree;

template <typename Record>
Record &at(const Tree &tree, Ref ref) {
  return *reinterpret_cast<Record *>(tree.arena.ptr(ref));
}

// The owned element behind elem, or null for an element under the full contract, whose
// text word is a GString's address or null, never odd.
inline Elem *of(acfg_elem_info *elem) {
  uintptr_t tag;
  std::memcpy(&tag, reinterpret_cast<const unsigned char *>(elem) + offsetof(acfg_elem_info, text),
              sizeof tag);
  return (tag & 1) != 0 ? reinterpret_cast<Elem *>(elem) : nullptr;
}
inline const Elem *of(const acfg_elem_info *elem) {
  return of(const_cast<acfg_elem_info *>(elem));
}
static_assert(offsetof(Elem, tree_tag) == offsetof(acfg_elem_info, text));

inline Tree &tree_of(const Elem &elem) {
  return *reinterpret_cast<Tree *>(elem.tree_tag & ~uintptr_t{1});
}

inline acfg_elem_info *public_of(Elem *elem) {
  return reinterpret_cast<acfg_elem_info *>(elem);
}

// The first byte of the element's image.
inline unsigned char *image_of(const Tree &tree, const Elem &elem) {
  return (place_of(elem) == Place::kScratch ? tree.scratch : tree.arena.ptr(elem.at)) + elem.front;
}

// A word of the element's header record.
inline uint32_t header_word(const Tree &tree, const Elem &elem, HeaderWord w) {
  return unaligned::load(record_value(image_of(tree, elem)), 4 * size_t{w});
}
inline void header_word_set(const Tree &tree, const Elem &elem, HeaderWord w, uint32_t value) {
  unaligned::store(record_value(image_of(tree, elem)), 4 * size_t{w}, value);
}

// The element's text record, and its saved copy's, right after it.
inline unsigned char *text_record_of(const Tree &tree, const Elem &elem) {
  return image_of(tree, elem) + kHeaderRoom + size_t{deps_of(elem)} * kDepRoom;
}

inline Sections *sections_of(const Elem &elem) {
  return elem.sections != 0 ? &at<Sections>(tree_of(elem), elem.sections) : nullptr;
}

inline uint32_t entry_count(const Table &table) {
  return table.metas.len / sizeof(EntryMeta);
}
inline EntryMeta &meta_of(const Tree &tree, const Table &table, uint32_t i) {
  return reinterpret_cast<EntryMeta *>(tree.arena.ptr(table.metas.at))[i];
}

// True when the tree's bound can grow by delta bytes and still fit the size pass's 32
// bits.
inline bool bound_fits(const Tree &tree, int64_t delta) {
  return int64_t{tree.bound} + delta <= int64_t{UINT32_MAX};
}

inline void bound_move(Tree &tree, int64_t delta) {
  tree.bound = static_cast<uint32_t>(tree.bound + delta);
}

// Calls fn(elem) for every element, newest first, as a full tree's list holds them.
template <typename Fn>
void for_each_elem(const Tree &tree, Fn &&fn) {
  for (Ref p = tree.newest_page; p != 0;) {
    Page &page = at<Page>(tree, p);
    for (uint32_t i = page.used; i-- > 0;) fn(page.elems[i]);
    p = page.older;
  }
}

}  // namespace acfg::owned

#endif
