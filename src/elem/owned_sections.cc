// The sections of an owned element: its saved command copy, and its per-interface
// entries, key strings and keys as chains in insertion order (see owned_tree.h).
//
// An entry is made whole before it is linked: what can fail (the table's room, the
// entry, its text or message) comes first, so that a failed operation leaves no trace in
// the element; an entry given up stays in the arena, unnamed, until the tree goes.
#include <cstring>
#include <new>

#include "acfg/encode.h"
#include "elem/owned_ops.h"

namespace acfg::owned {

namespace {

// What a lookup in a chain compares: the element's Ref, which the tree's tables hold
// entries of all elements under, and the key.
struct IdKey {
  Ref elem;
  uint32_t ifindex;
  uint32_t hash() const { return hash_words(elem, ifindex); }
  bool matches(const IdEntry &e) const { return e.elem == elem && e.ifindex == ifindex; }
};

struct StrKey {
  Ref elem;
  const char *key;
  size_t len;
  uint32_t hash() const { return hash_words(elem, hash_bytes(key, len)); }
  template <typename Entry>
  bool matches(const Entry &e) const {
    return e.elem == elem && e.key_len == len && std::memcmp(key_of(&e), key, len) == 0;
  }
};

IdKey key_of_entry(const IdEntry &e) {
  return {e.elem, e.ifindex};
}
template <typename Entry>
StrKey key_of_entry(const Entry &e) {
  return {e.elem, key_of(&e), e.key_len};
}

template <typename Entry>
struct TableOf;
template <>
struct TableOf<IdEntry> {
  static constexpr Table kTable = kIds;
};
template <>
struct TableOf<KeystrEntry> {
  static constexpr Table kTable = kKeystrs;
};
template <>
struct TableOf<KeyEntry> {
  static constexpr Table kTable = kKeys;
};

template <typename Entry>
Chain *chain_of(const Elem &elem) {
  Sections *sections = sections_of(elem);
  return sections != nullptr ? &sections->chains[TableOf<Entry>::kTable] : nullptr;
}

// The element's entry under key, or null. A short chain is walked; a longer one is in
// the tree's table.
template <typename Entry, typename Key>
Entry *entry_find(const Elem &elem, const Key &key) {
  const Chain *chain = chain_of<Entry>(elem);
  if (chain == nullptr) return nullptr;
  const Tree &tree = tree_of(elem);
  if (chain->count <= kScanMax) {
    for (Ref r = chain->first; r != 0; r = at<Entry>(tree, r).next)
      if (key.matches(at<Entry>(tree, r))) return &at<Entry>(tree, r);
    return nullptr;
  }
  const Ref found = tree.entries[TableOf<Entry>::kTable].find(
      key.hash(), [&](Ref r) { return key.matches(at<Entry>(tree, r)); });
  return found != 0 ? &at<Entry>(tree, found) : nullptr;
}

// Makes the element's sections and the room that linking one more entry to its chain
// needs: none while the chain stays short, the whole chain's once it passes kScanMax.
template <typename Entry>
Chain *chain_ready(Elem &elem) {
  Sections *sections = sections_made(elem);
  if (sections == nullptr) return nullptr;
  Chain *chain = &sections->chains[TableOf<Entry>::kTable];
  if (chain->count + 1 > kScanMax && !tree_of(elem).entries[TableOf<Entry>::kTable].reserve(
                                         chain->count == kScanMax ? chain->count + 1 : 1))
    return nullptr;
  return chain;
}

// A zeroed entry with extra bytes after it, not yet linked; null when it cannot be had.
template <typename Entry>
Entry *entry_new(Tree &tree, Ref elem, size_t extra, Ref *ref) {
  *ref = tree.arena.alloc(sizeof(Entry) + extra, alignof(Entry));
  if (*ref == 0) return nullptr;
  Entry *entry = new (&at<Entry>(tree, *ref)) Entry{};
  entry->elem = elem;
  return entry;
}

// Links the entry at ref to the end of the chain that chain_ready() made ready.
template <typename Entry>
void entry_link(Tree &tree, Chain &chain, Ref ref) {
  Index &index = tree.entries[TableOf<Entry>::kTable];
  if (chain.count == kScanMax)
    for (Ref r = chain.first; r != 0; r = at<Entry>(tree, r).next)
      index.insert(key_of_entry(at<Entry>(tree, r)).hash(), r);
  if (chain.count >= kScanMax) index.insert(key_of_entry(at<Entry>(tree, ref)).hash(), ref);
  if (chain.last != 0)
    at<Entry>(tree, chain.last).next = ref;
  else
    chain.first = ref;
  chain.last = ref;
  ++chain.count;
}

// The key's characters and NUL after the entry.
template <typename Entry>
void key_put(Entry *entry, const StrKey &key) {
  entry->key_len = static_cast<uint32_t>(key.len);
  std::memcpy(const_cast<char *>(key_of(entry)), key.key, key.len + 1);
}

int64_t text_bound(uint64_t len) {
  return static_cast<int64_t>(record_room(len + 1));
}

int64_t message_bound(const Message &m) {
  return m.slot != 0 ? static_cast<int64_t>(record_room(m.len)) : 0;
}

}  // namespace

uint32_t key_add(Elem &elem, const char *key, uint32_t id, const char *lines, size_t lines_len) {
  const StrKey want{elem.self, key, std::strlen(key)};
  // A key that is there keeps its first entry.
  if (entry_find<KeyEntry>(elem, want) != nullptr) return ACFG_OK;
  Tree &tree = tree_of(elem);
  const int64_t bound =
      record_room(ACFG_TLV_KEY_ID_LEN) + text_bound(lines_len) + text_bound(want.len);
  if (!bound_fits(tree, bound)) return ACFG_E_NOMEM;
  Chain *chain = chain_ready<KeyEntry>(elem);
  Ref ref;
  KeyEntry *entry = chain != nullptr
                        ? entry_new<KeyEntry>(tree, elem.self, want.len + lines_len + 2, &ref)
                        : nullptr;
  if (entry == nullptr) return ACFG_E_NOMEM;
  key_put(entry, want);
  entry->id = id;
  entry->lines_len = static_cast<uint32_t>(lines_len);
  auto *lines_copy = const_cast<char *>(lines_of(entry));
  std::memcpy(lines_copy, lines, lines_len);
  lines_copy[lines_len] = '\0';
  entry_link<KeyEntry>(tree, *chain, ref);
  bound_move(tree, bound);
  return ACFG_OK;
}

uint32_t key_str_add(Elem &elem, const char *key, std::string_view indent, const char *text,
                     const char **gathered) {
  const StrKey want{elem.self, key, std::strlen(key)};
  const size_t n = std::strlen(text);
  KeystrEntry *entry = entry_find<KeystrEntry>(elem, want);
  if (entry == nullptr) {
    Tree &tree = tree_of(elem);
    const int64_t bound = text_bound(want.len) + text_bound(0);
    if (!bound_fits(tree, bound + text_bound(indent.size() + uint64_t{n}) - text_bound(0)))
      return ACFG_E_NOMEM;
    Chain *chain = chain_ready<KeystrEntry>(elem);
    Ref ref;
    entry =
        chain != nullptr ? entry_new<KeystrEntry>(tree, elem.self, want.len + 1, &ref) : nullptr;
    if (entry == nullptr || text_grow(elem, entry->text, indent, text, n) != ACFG_OK)
      return ACFG_E_NOMEM;
    key_put(entry, want);
    entry_link<KeystrEntry>(tree, *chain, ref);
    bound_move(tree, bound);
  } else if (const uint32_t grown = text_grow(elem, entry->text, indent, text, n);
             grown != ACFG_OK) {
    return grown;
  }
  *gathered = chars(tree_of(elem), entry->text);
  return ACFG_OK;
}

uint32_t ifindex_text_add(Elem &elem, uint32_t ifindex, std::string_view indent, const char *text) {
  const IdKey want{elem.self, ifindex};
  const size_t n = std::strlen(text);
  IdEntry *entry = entry_find<IdEntry>(elem, want);
  if (entry != nullptr) return text_grow(elem, entry->text, indent, text, n);
  Tree &tree = tree_of(elem);
  const int64_t bound = record_room(ACFG_TLV_IFINDEX_LEN) + text_bound(0);
  if (!bound_fits(tree, bound + text_bound(indent.size() + uint64_t{n}) - text_bound(0)))
    return ACFG_E_NOMEM;
  Chain *chain = chain_ready<IdEntry>(elem);
  Ref ref;
  entry = chain != nullptr ? entry_new<IdEntry>(tree, elem.self, 0, &ref) : nullptr;
  if (entry == nullptr) return ACFG_E_NOMEM;
  entry->ifindex = ifindex;
  if (text_grow(elem, entry->text, indent, text, n) != ACFG_OK) return ACFG_E_NOMEM;
  entry_link<IdEntry>(tree, *chain, ref);
  bound_move(tree, bound);
  elem.id_kind = ACFG_ID_TEXT;
  return ACFG_OK;
}

uint32_t message_entry_store(Elem &elem, uint32_t ifindex, const void *message, uint32_t len) {
  Tree &tree = tree_of(elem);
  const IdKey want{elem.self, ifindex};
  const int64_t message_room = static_cast<int64_t>(record_room(len));
  if (IdEntry *entry = entry_find<IdEntry>(elem, want); entry != nullptr) {
    // The entry keeps its place and takes the new message.
    const int64_t bound = message_room - message_bound(entry->message);
    if (!bound_fits(tree, bound) || !tree.messages.store(entry->message, message, len))
      return ACFG_E_NOMEM;
    bound_move(tree, bound);
  } else {
    const int64_t bound = record_room(ACFG_TLV_IFINDEX_LEN) + message_room;
    if (!bound_fits(tree, bound)) return ACFG_E_NOMEM;
    Chain *chain = chain_ready<IdEntry>(elem);
    Ref ref;
    IdEntry *fresh = chain != nullptr ? entry_new<IdEntry>(tree, elem.self, 0, &ref) : nullptr;
    if (fresh == nullptr) return ACFG_E_NOMEM;
    fresh->ifindex = ifindex;
    fresh->message = {};
    if (!tree.messages.store(fresh->message, message, len)) return ACFG_E_NOMEM;
    entry_link<IdEntry>(tree, *chain, ref);
    bound_move(tree, bound);
  }
  elem.id_kind = ACFG_ID_MSG;
  return ACFG_OK;
}

uint32_t saved_copy_store(Elem &elem, const void *message, uint32_t len) {
  Tree &tree = tree_of(elem);
  Sections *sections = sections_made(elem);
  if (sections == nullptr) return ACFG_E_NOMEM;  // and so there was no copy to lose
  const int64_t old = message_bound(sections->saved);
  const int64_t bound = static_cast<int64_t>(record_room(len)) - old;
  if (bound_fits(tree, bound) && tree.messages.store(sections->saved, message, len)) {
    bound_move(tree, bound);
    return ACFG_OK;
  }
  // The full contract frees the old copy before it copies the new one.
  tree.messages.drop(sections->saved);
  bound_move(tree, -old);
  return ACFG_E_NOMEM;
}

}  // namespace acfg::owned
