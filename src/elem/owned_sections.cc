// The tables of an owned element: its per-interface entries, key strings and keys, each
// entry kept as the records it is sent as, in insertion order (see owned_tree.h).
//
// What can fail (the bound, the sections, an EntryMeta's room, the table's room, the
// records' room) comes before anything is changed, so that a failed operation leaves no
// trace in the element; an entry given up stays in the strip, unnamed, until the tree
// goes.
#include <algorithm>
#include <cstring>
#include <new>

#include "acfg/encode.h"
#include "elem/owned_ops.h"

namespace acfg::owned {

namespace {

// The key of an entry, as the records of its kind hold it (owned_tree.h), and as a lookup
// gives it.
struct IdKey {
  uint32_t ifindex;
  uint32_t hash() const { return hash_words(0, ifindex); }
  static IdKey of(const unsigned char *records) { return {unaligned::load(record_value(records))}; }
  bool operator==(const IdKey &) const = default;
};

struct StrKey {
  const char *key;
  size_t len;
  uint32_t hash() const { return hash_bytes(key, len); }
  // The key record: the first of a key string's records, the third of a key's.
  static StrKey in(const unsigned char *record) {
    return {reinterpret_cast<const char *>(record_value(record)), record_length(record) - 1u};
  }
  bool operator==(const StrKey &k) const {
    return len == k.len && std::memcmp(key, k.key, len) == 0;
  }
};

template <TableKind kKind>
auto key_of(const unsigned char *records) {
  if constexpr (kKind == kIds) {
    return IdKey::of(records);
  } else if constexpr (kKind == kKeystrs) {
    return StrKey::in(records);
  } else {
    const unsigned char *const lines = records + record_room(ACFG_TLV_KEY_ID_LEN);
    return StrKey::in(lines + record_room_at(lines));
  }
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

unsigned char *records_of(const Tree &tree, const EntryMeta &meta) {
  return tree.arena.ptr(meta.at);
}

// The number of the entry under key, counted from 1, or 0 when the table has none. A
// short table is walked; a longer one has a table of its own.
template <TableKind kKind, typename Key>
uint32_t entry_find(const Tree &tree, const Table &table, const Key &key) {
  const uint32_t count = entry_count(table);
  if (count <= kScanMax) {
    for (uint32_t i = 0; i < count; ++i)
      if (key_of<kKind>(records_of(tree, meta_of(tree, table, i))) == key) return i + 1;
    return 0;
  }
  return table.index.find(key.hash(), [&](Ref number) {
    return key_of<kKind>(records_of(tree, meta_of(tree, table, number - 1))) == key;
  });
}

// Adds an entry of bytes record bytes at the end of the table, written by write(records);
// null when there is no room for it, nothing changed.
template <TableKind kKind, typename Write>
unsigned char *entry_add(Elem &elem, uint32_t bytes, Write &&write) {
  Tree &tree = tree_of(elem);
  Sections *sections = sections_made(elem);
  if (sections == nullptr) return nullptr;
  Table &table = sections->tables[kKind];
  const uint32_t count = entry_count(table);
  // The table of entries is made once there are more than kScanMax, all at once.
  if (!run_room(tree.arena, table.metas, sizeof(EntryMeta)) ||
      (count + 1 > kScanMax &&
       !table.index.reserve(count == kScanMax ? count + 1 : 1, &tree.arena)))
    return nullptr;
  const Ref at = table.strip.place(tree.arena, bytes, Strip::Way::kUp);
  if (at == 0) return nullptr;
  unsigned char *const records = tree.arena.ptr(at);
  write(records);
  if (count == kScanMax)
    for (uint32_t i = 0; i < count; ++i)
      table.index.insert(key_of<kKind>(records_of(tree, meta_of(tree, table, i))).hash(), i + 1);
  if (count >= kScanMax) table.index.insert(key_of<kKind>(records).hash(), count + 1);
  table.metas.len += sizeof(EntryMeta);
  meta_of(tree, table, count) = {at, bytes, bytes};
  bound_move(tree, bytes);
  return records;
}

// Room for the entry's records to grow to bytes: in place when it has the room or ends the
// strip, else at the strip's end with as much again to spare. Null when there is none,
// the entry unchanged.
unsigned char *entry_room(Tree &tree, Table &table, EntryMeta &meta, uint64_t bytes) {
  if (bytes > UINT32_MAX) return nullptr;
  const auto need = static_cast<uint32_t>(bytes);
  if (need <= meta.room) return records_of(tree, meta);
  if (table.strip.extend(meta.at, meta.room, need - meta.room)) {
    meta.room = need;
    return records_of(tree, meta);
  }
  const uint64_t room = std::min<uint64_t>(2 * bytes, UINT32_MAX);
  const Ref to = table.strip.place(tree.arena, static_cast<uint32_t>(room), Strip::Way::kUp);
  if (to == 0) return nullptr;
  std::memcpy(tree.arena.ptr(to), records_of(tree, meta), meta.len);
  meta.at = to;
  meta.room = static_cast<uint32_t>(room);
  return records_of(tree, meta);
}

// Appends indent and the n characters of text to the text record that ends the records of
// entry number; *gathered is the whole text.
template <TableKind kKind>
uint32_t entry_text_append(Elem &elem, uint32_t number, std::string_view indent, const char *text,
                           size_t n, const char **gathered) {
  Tree &tree = tree_of(elem);
  Table &table = sections_of(elem)->tables[kKind];
  EntryMeta &meta = meta_of(tree, table, number - 1);
  const uint32_t key_room = record_room_at(records_of(tree, meta));
  const uint32_t chars = record_length(records_of(tree, meta) + key_room) - 1;
  const auto delta =
      static_cast<int64_t>(text_room(chars + indent.size() + uint64_t{n}) - text_room(chars));
  unsigned char *records = nullptr;
  if (!bound_fits(tree, delta) ||
      (records = entry_room(tree, table, meta, meta.len + delta)) == nullptr)
    return ACFG_E_NOMEM;
  text_record_append(records + key_room, indent, text, n);
  meta.len += static_cast<uint32_t>(delta);
  bound_move(tree, delta);
  if (gathered != nullptr)
    *gathered = reinterpret_cast<const char *>(record_value(records + key_room));
  return ACFG_OK;
}

template <TableKind kKind>
Table *table_of(const Elem &elem) {
  Sections *sections = sections_of(elem);
  return sections != nullptr ? &sections->tables[kKind] : nullptr;
}

template <TableKind kKind, typename Key>
uint32_t entry_number(const Elem &elem, const Key &key) {
  const Table *table = table_of<kKind>(elem);
  return table != nullptr ? entry_find<kKind>(tree_of(elem), *table, key) : 0;
}

// Appends indent and text to the text of the entry under key, or adds the entry: a key
// record of key_type with the key_length bytes of key_value, then a text record. When
// gathered is given, *gathered is all of the entry's text.
template <TableKind kKind, typename Key>
uint32_t text_entry_add(Elem &elem, const Key &key, uint32_t key_type, uint32_t key_length,
                        const void *key_value, std::string_view indent, const char *text,
                        const char **gathered) {
  const size_t n = std::strlen(text);
  if (const uint32_t number = entry_number<kKind>(elem, key); number != 0)
    return entry_text_append<kKind>(elem, number, indent, text, n, gathered);
  const auto key_room = static_cast<uint32_t>(record_room(key_length));
  const uint64_t bytes = key_room + text_room(indent.size() + uint64_t{n});
  if (bytes > UINT32_MAX || !bound_fits(tree_of(elem), static_cast<int64_t>(bytes)))
    return ACFG_E_NOMEM;
  const unsigned char *added =
      entry_add<kKind>(elem, static_cast<uint32_t>(bytes), [&](unsigned char *records) {
        record_put(records, key_type, key_length, key_value);
        record_put(records + key_room, ACFG_TLV_TEXT, 1, "");
        text_record_append(records + key_room, indent, text, n);
      });
  if (added == nullptr) return ACFG_E_NOMEM;
  if (gathered != nullptr)
    *gathered = reinterpret_cast<const char *>(record_value(added + key_room));
  return ACFG_OK;
}

}  // namespace

uint32_t key_add(Elem &elem, const char *key, uint32_t id, const char *lines, size_t lines_len) {
  const StrKey want{key, std::strlen(key)};
  // A key that is there keeps its first entry.
  if (entry_number<kKeys>(elem, want) != 0) return ACFG_OK;
  const uint64_t lines_room = text_room(lines_len);
  const uint64_t bytes = record_room(ACFG_TLV_KEY_ID_LEN) + lines_room + text_room(want.len);
  if (!bound_fits(tree_of(elem), static_cast<int64_t>(bytes))) return ACFG_E_NOMEM;
  const unsigned char *added =
      entry_add<kKeys>(elem, static_cast<uint32_t>(bytes), [&](unsigned char *records) {
        record_put(records, ACFG_TLV_KEY, ACFG_TLV_KEY_ID_LEN, &id);
        unsigned char *const lines_record = records + record_room(ACFG_TLV_KEY_ID_LEN);
        record_open(lines_record, ACFG_TLV_KEY, static_cast<uint32_t>(lines_len + 1));
        std::memcpy(record_value(lines_record), lines, lines_len);
        record_value(lines_record)[lines_len] = '\0';
        unsigned char *const key_record = lines_record + lines_room;
        record_put(key_record, ACFG_TLV_TEXT, static_cast<uint32_t>(want.len + 1), key);
      });
  return added != nullptr ? ACFG_OK : ACFG_E_NOMEM;
}

uint32_t key_str_add(Elem &elem, const char *key, std::string_view indent, const char *text,
                     const char **gathered) {
  const StrKey want{key, std::strlen(key)};
  return text_entry_add<kKeystrs>(elem, want, ACFG_TLV_KEYSTR, static_cast<uint32_t>(want.len + 1),
                                  key, indent, text, gathered);
}

uint32_t ifindex_text_add(Elem &elem, uint32_t ifindex, std::string_view indent, const char *text) {
  const uint32_t added =
      text_entry_add<kIds>(elem, IdKey{ifindex}, ACFG_TLV_IFINDEX, ACFG_TLV_IFINDEX_LEN, &ifindex,
                           indent, text, nullptr);
  if (added == ACFG_OK)
    elem.kind = (elem.kind & ~kind::kIdKindMask) | ACFG_ID_TEXT << kind::kIdKindShift;
  return added;
}

uint32_t message_entry_store(Elem &elem, uint32_t ifindex, const void *message, uint32_t len) {
  Tree &tree = tree_of(elem);
  constexpr auto kKeyRoom = static_cast<uint32_t>(record_room(ACFG_TLV_IFINDEX_LEN));
  const uint64_t bytes = kKeyRoom + record_room(len);
  if (bytes > UINT32_MAX) return ACFG_E_NOMEM;
  auto put = [&](unsigned char *records) {
    record_put(records, ACFG_TLV_IFINDEX, ACFG_TLV_IFINDEX_LEN, &ifindex);
    record_put(records + kKeyRoom, ACFG_TLV_MESSAGE, len, message);
  };
  if (const uint32_t number = entry_number<kIds>(elem, IdKey{ifindex}); number != 0) {
    // The entry keeps its place and takes the new message.
    Table &table = *table_of<kIds>(elem);
    EntryMeta &meta = meta_of(tree, table, number - 1);
    const int64_t delta = static_cast<int64_t>(bytes) - meta.len;
    unsigned char *records = nullptr;
    if (!bound_fits(tree, delta) || (records = entry_room(tree, table, meta, bytes)) == nullptr)
      return ACFG_E_NOMEM;
    put(records);
    meta.len = static_cast<uint32_t>(bytes);
    bound_move(tree, delta);
  } else if (!bound_fits(tree, static_cast<int64_t>(bytes)) ||
             entry_add<kIds>(elem, static_cast<uint32_t>(bytes), put) == nullptr) {
    return ACFG_E_NOMEM;
  }
  elem.kind = (elem.kind & ~kind::kIdKindMask) | ACFG_ID_MSG << kind::kIdKindShift;
  return ACFG_OK;
}

}  // namespace acfg::owned
