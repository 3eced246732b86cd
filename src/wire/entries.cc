// Collecting a table's entries (see entries.h).
#include "wire/entries.h"

#include <cstdint>

namespace acfg::wire {

namespace {

struct Collecting {
  Entry *at;
  Entry *end;
};

void collect_one(gpointer key, gpointer value, gpointer user) {
  auto *c = static_cast<Collecting *>(user);
  // Entries beyond the reserved count are dropped, so the walk cannot write past the list.
  if (c->at != c->end) *c->at++ = {key, value};
}

}  // namespace

bool Entries::collect(GHashTable *table, guint count) {
  count_ = 0;
  // With a 32-bit size_t the product below could wrap and reserve too little.
  if (count > SIZE_MAX / sizeof(Entry)) return false;
  auto *list = reinterpret_cast<Entry *>(room_.reserve(size_t{count} * sizeof(Entry)));
  if (list == nullptr) return false;
  Collecting c{list, list + count};
  g_hash_table_foreach(table, collect_one, &c);
  // Counts what was written, so a shorter walk exposes no unset entries.
  count_ = static_cast<size_t>(c.at - list);
  return true;
}

}  // namespace acfg::wire
