// The reuse cache of released trees (acfg/reuse.h): where building takes its element and
// dependency records, key records, tables and texts (of elements, key strings and keys'
// lines), and where the release pass puts them back; and the rooms that the passes over a tree keep
// between trees.
#ifndef ACFG_SRC_ELEM_REUSE_CACHE_H
#define ACFG_SRC_ELEM_REUSE_CACHE_H

#include <glib.h>

#include <cstddef>
#include <cstdint>

#include "acfg/elem.h"

namespace acfg::reuse {

// Which hash and equality functions a table has: g_int_hash and g_int_equal (id_table),
// or g_str_hash and g_str_equal (key_table, keystr_table).
enum class Keys { kInt = 0, kStr = 1 };

// The calling thread's cache. Taken once per element or pass, since reaching a thread's
// own object from a shared library costs a call.
class Cache;
Cache &local();

// A zeroed element record, reused or newly allocated; null when none can be allocated.
acfg_elem_info *elem_take(Cache &c);
// Keeps the record for reuse, or frees it.
void elem_give(Cache &c, acfg_elem_info *elem);

acfg_elem_dependency *dep_take(Cache &c);
void dep_give(Cache &c, acfg_elem_dependency *dep);

// An empty table with the functions of keys and no destroy functions.
GHashTable *table_take(Cache &c, Keys keys);
// Keeps an empty table that table_take() gave, or destroys it.
void table_give(Cache &c, GHashTable *table, Keys keys);

// A copy of key in a reused block or a new one, to be freed with free() or given back
// with key_give(); null when none can be allocated.
char *key_copy(Cache &c, const char *key);
// Keeps a key string's block for reuse, or frees it.
void key_give(Cache &c, char *key);

// A key record (acfg_key_info) to fill, reused or newly allocated; null when none can be
// allocated.
acfg_key_info *key_record_take(Cache &c);
// Keeps the record (its lines already given or freed) for reuse, or frees it.
void key_record_give(Cache &c, acfg_key_info *key);

// An empty GString with room for at least room bytes.
GString *text_take(Cache &c, size_t room);
// Keeps the GString for reuse, or frees it with its characters.
void text_give(Cache &c, GString *text);

// ---- Rooms of the passes --------------------------------------------------------------
// The size, encoding and release passes work in rooms of the cache: the plan that the size
// pass leaves for the encoding pass, in two (its items and its runs of small records,
// wire/plan.h), and the list of a table's entries (wire/entries.h). A room grows as a pass needs
// it; its bytes count as the cache's, and when a pass ends the rooms are kept for the next pass
// only while the cache, rooms and all, stays within its limit.

class Room {
 public:
  // At least n bytes, the room's old bytes kept; null (the room as it was) when it cannot
  // grow.
  unsigned char *reserve(size_t n);
  unsigned char *data() const { return data_; }
  size_t size() const { return size_; }
  void release();

 private:
  unsigned char *data_ = nullptr;
  size_t size_ = 0;
};

enum class RoomUse { kPlan = 0, kRuns = 1, kEntries = 2, kRooms = 3 };
Room &room(Cache &c, RoomUse use);

// At the end of a pass: frees the rooms when the cache holds more than its limit.
void rooms_settle(Cache &c);

// ---- The plan's mark ------------------------------------------------------------------
// The tree whose encoding the calling thread's last size pass planned, and what the plan
// is (wire/plan.h); no tree when there is none. A plan holds addresses inside its tree,
// so everything that may change or free a tree forgets it: finding an element in any
// tree, releasing one, emptying the cache. Kept apart from the cache, in a word of static
// thread storage, so that every lookup can clear it with a single store.
enum class Planned : uint32_t {
  kRecords,      // the records are in the plan room
  kBareElement,  // the tree is one element with empty tables
};
struct PlanMark {
  const acfg_service_info *tree;
  Planned what;
};
extern __thread PlanMark plan_mark __attribute__((tls_model("initial-exec")));

inline void plan_forget() {
  plan_mark.tree = nullptr;
}

}  // namespace acfg::reuse

#endif
