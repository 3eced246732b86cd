// A table's entries as the passes walk them: collected once, in the table's own order,
// into a flat list, and visited with the blocks of the entries ahead already on their way.
//
// A GLib walk visits the buckets and calls back once per entry, and each entry is three or
// four heap blocks (key, value, a GString and its characters) that lie in no order the
// hardware can guess, so a pass that works on each entry as the walk hands it over waits
// for memory at every block. With the entries in a list, a pass asks for the key and value
// of the entry kFar ahead, for the blocks inside that value once it has arrived (kNear
// ahead), and does the work of each entry inline.
#ifndef ACFG_SRC_WIRE_ENTRIES_H
#define ACFG_SRC_WIRE_ENTRIES_H

#include <glib.h>

#include <cstddef>

#include "elem/reuse_cache.h"

namespace acfg::wire {

struct Entry {
  gpointer key;
  gpointer value;
};

// The list, kept in the thread's entries room (elem/reuse_cache.h) from one table to the
// next. One table's entries at a time.
class Entries {
 public:
  explicit Entries(reuse::Room &room) : room_(room) {}

  // Collects the entries of table, whose size is count (not 0). False, with nothing
  // collected, when the room cannot hold them.
  bool collect(GHashTable *table, guint count);

  const Entry *begin() const { return reinterpret_cast<const Entry *>(room_.data()); }
  const Entry *end() const { return begin() + count_; }

 private:
  reuse::Room &room_;
  size_t count_ = 0;
};

constexpr size_t kFar = 12, kNear = 6;

// Calls visit(entry) for every collected entry in order. Before, it asks for the key and
// value of the entry kFar ahead (of the first kFar entries at the start), and calls
// inner(entry) on the entry kNear ahead, whose key and value have arrived by then, to ask
// for the blocks they point to.
template <typename Inner, typename Visit>
void walk(const Entries &entries, Inner &&inner, Visit &&visit) {
  const Entry *const first = entries.begin(), *const last = entries.end();
  for (const Entry *e = first; e != last && e - first < static_cast<ptrdiff_t>(kFar); ++e) {
    __builtin_prefetch(e->key);
    __builtin_prefetch(e->value);
  }
  for (const Entry *e = first; e != last; ++e) {
    if (last - e > static_cast<ptrdiff_t>(kFar)) {
      __builtin_prefetch(e[kFar].key);
      __builtin_prefetch(e[kFar].value);
    }
    if (last - e > static_cast<ptrdiff_t>(kNear)) inner(e[kNear]);
    visit(*e);
  }
}

}  // namespace acfg::wire

#endif
