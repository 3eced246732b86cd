// Prefetching for the passes over an element tree.
//
// A large tree lies scattered over the heap, one element and its strings and tables in a
// dozen blocks, so a pass that walks it waits on memory for each of them. While the pass
// works on one element, the walk starts loading the one after next and the members of
// the next, which by then is loaded itself.
#ifndef ACFG_SRC_WIRE_PREFETCH_H
#define ACFG_SRC_WIRE_PREFETCH_H

#include "acfg/elem.h"

namespace acfg::wire {

inline void prefetch_ahead(const acfg_elem_info *elem) {
  const acfg_elem_info *next = elem->next;
  if (next == nullptr) return;
  __builtin_prefetch(next->next);
  __builtin_prefetch(next->text);
  __builtin_prefetch(next->deps);
  __builtin_prefetch(next->id_table);
  __builtin_prefetch(next->keystr_table);
  __builtin_prefetch(next->key_table);
}

}  // namespace acfg::wire

#endif
