// Owned trees (acfg_owned_hdl_init): element trees whose records the library keeps in
// storage of its own, laid out for the passes over them.
//
// A generator that builds its tree only through the library's operations does not need
// the records of acfg/elem.h, whose every element carries three hash tables and whose
// every string and entry is a heap block of its own. An owned tree keeps everything in
// its arena (owned_arena.h), in creation order:
//
//   Page      eight elements side by side, linked newest page first, so that a pass
//             walks the elements as a sequence, newest first, as the list of a full tree;
//   Elem      the element header record's five words in its order, its dependencies,
//             its text and its sections (made on first use);
//   Run       bytes kept contiguous, their length beside them: a text (with its NUL) or
//             an element's dependency values, oldest first. A run grows in place while
//             it ends the arena, which is how a generator that fills one element after
//             another writes it, exactly to its length then; a run that something came
//             after moves to the end with twice its room, and one larger than a shared
//             block has a block of its own, which grows in place;
//   Sections  the saved command copy and the element's three tables as chains of entries
//             in insertion order, which is the order they are sent in.
//
// The tree keeps the bound of its records as they are added, so that the size pass reads
// one word. Entries are found by walking their chain while it is short and through a
// table of the tree (owned_index.h) from kScanMax entries on; elements, through a table
// from kIndexFrom elements on. Command messages, which the operations replace, are kept
// in blocks of the C library apart from the arena.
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
#include "platform/cli_tlv.h"

namespace acfg::owned {

// Bytes that a record with a value of n bytes takes in the body's array as
// platform/cli_tlv.h draws it. The bounds kept with it serve on a platform laid out that
// way; the passes measure the records otherwise (wire/record.h).
constexpr uint64_t record_room(uint64_t n) {
  return (n + TLV32_HDR_LEN + 3) & ~uint64_t{3};
}

struct Run {
  Ref at;         // 0: empty, nothing allocated
  uint32_t len;   // bytes, a text's NUL not counted
  uint32_t room;  // bytes allocated at at; a text's hold len + 1
};
using Text = Run;

// A dependency's value: dep_uuid, dep_elem_id, conditional.
constexpr uint32_t kDepBytes = 3 * sizeof(uint32_t);

// Entries of one table of an element, in insertion order.
struct Chain {
  Ref first, last;
  uint32_t count;
};

// Word positions in Elem::header, the element header record's order.
enum HeaderWord { kUuid, kElemId, kElemArg, kFlags, kIsTlv, kHeaderWords };

struct Elem {
  uint32_t header[kHeaderWords];
#if UINTPTR_MAX > 0xFFFFFFFFu
  uint32_t id_kind;  // an acfg_id_kind, in the word that a 64-bit tag leaves free
#endif
  // Where acfg_elem_info keeps its text: the owning tree's address with bit 0 set.
  uintptr_t tree_tag;
  Ref self;
  Run deps;  // dependency values, oldest first; sent newest first
  Text text;
  Ref sections;  // 0 until the element gets a saved copy or a table entry
#if UINTPTR_MAX == 0xFFFFFFFFu
  uint32_t id_kind;
#endif
};

constexpr uint32_t kPageElems = 8;

struct Page {
  Ref older;  // the page before, 0 for the first
  uint32_t used;
  Elem elems[kPageElems];
};

enum Table { kIds, kKeystrs, kKeys, kTables };

// A command message kept apart from the arena: its slot in Tree::messages + 1 (0: none)
// and its length.
struct Message {
  uint32_t slot;
  uint32_t len;
};

struct Sections {
  Message saved;  // the saved command copy
  Chain chains[kTables];
};

// Entries. The key characters, with their NUL, follow the record; a key entry's lines
// follow its key's NUL.
struct IdEntry {
  Ref next;
  Ref elem;
  uint32_t ifindex;
  union {
    Text text;        // text entries
    Message message;  // message entries
  };
};

struct KeystrEntry {
  Ref next;
  Ref elem;
  uint32_t key_len;
  Text text;
};

struct KeyEntry {
  Ref next;
  Ref elem;
  uint32_t key_len;
  uint32_t id;
  uint32_t lines_len;
};

inline const char *key_of(const KeystrEntry *e) {
  return reinterpret_cast<const char *>(e + 1);
}
inline const char *key_of(const KeyEntry *e) {
  return reinterpret_cast<const char *>(e + 1);
}
inline const char *lines_of(const KeyEntry *e) {
  return key_of(e) + e->key_len + 1;
}

// Blocks of the C library that the tree owns apart from its arena: command messages.
class Messages {
 public:
  // Puts a copy of the len bytes of bytes into m, in the slot m names or a new one, and
  // frees the copy that it replaces. false when it cannot be allocated, m unchanged.
  bool store(Message &m, const void *bytes, uint32_t len);
  // Frees m's copy; m names none afterwards.
  void drop(Message &m);
  const void *at(const Message &m) const { return blocks_[m.slot - 1]; }
  void release();

 private:
  void **blocks_ = nullptr;
  uint32_t count_ = 0, room_ = 0;
};

// Entries walked before a chain is looked up through its tree's table, and elements
// walked before the tree's elements are.
constexpr uint32_t kScanMax = 8, kIndexFrom = 8;

}  // namespace acfg::owned

struct acfg_owned_tree {
  acfg::owned::Arena arena;
  acfg::owned::Index elems;                          // by (uuid, elem_id)
  acfg::owned::Index entries[acfg::owned::kTables];  // of chains past kScanMax
  acfg::owned::Messages messages;
  acfg::owned::Ref newest_page = 0;
  acfg::owned::Ref recent = 0;  // the element found last: the next lookup tries it first
  uint32_t elem_count = 0;
  uint32_t bound = 0;  // what the size pass returns on the drawn layout
};

namespace acfg::owned {

using Tree = acfg_owned_tree;

template <typename Record>
Record &at(const Tree &tree, Ref ref) {
  return *reinterpret_cast<Record *>(tree.arena.ptr(ref));
}

inline const char *chars(const Tree &tree, const Text &text) {
  return text.at != 0 ? reinterpret_cast<const char *>(tree.arena.ptr(text.at)) : "";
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

inline Sections *sections_of(const Elem &elem) {
  return elem.sections != 0 ? &at<Sections>(tree_of(elem), elem.sections) : nullptr;
}

inline bool saved_copy_held(const Elem &elem) {
  const Sections *sections = sections_of(elem);
  return sections != nullptr && sections->saved.slot != 0;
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
