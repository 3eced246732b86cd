// The reuse cache of released trees (acfg/reuse.h): where building takes its element and
// dependency records, tables and element texts, and where the release pass puts them back.
#ifndef ACFG_SRC_ELEM_REUSE_CACHE_H
#define ACFG_SRC_ELEM_REUSE_CACHE_H

#include <glib.h>

#include <cstddef>

#include "acfg/elem.h"

namespace acfg::reuse {

// Which hash and equality functions a table has: g_int_hash and g_int_equal (id_table),
// or g_str_hash and g_str_equal (key_table, keystr_table).
enum class Keys { kInt = 0, kStr = 1 };

// The calling thread's cache. Taken once per element, since reaching a thread's own
// object from a shared library costs a call.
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

// An empty GString with room for at least room bytes.
GString *text_take(Cache &c, size_t room);
// Keeps the GString for reuse, or frees it with its characters.
void text_give(Cache &c, GString *text);

}  // namespace acfg::reuse

#endif
