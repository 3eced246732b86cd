// The index of a tree's elements by (uuid, elem_id), kept beside the element list.
//
// The list stays what the encoder and the release pass walk, newest first; the index only
// spares the searches the walk from the head, once the list holds a few elements. It is
// an open-addressing table of element pointers, at most half full, kept in small pages
// and allocated with the C library. The index remembers the head of the list as it last
// saw it: a list whose head has changed behind it (a tree put together by hand) is
// indexed again before it is used, and while the index cannot be allocated the search
// walks the list, so a search never fails for want of memory.
#ifndef ACFG_SRC_ELEM_ELEM_INDEX_H
#define ACFG_SRC_ELEM_ELEM_INDEX_H

#include <cstdint>

#include "acfg/elem.h"

namespace acfg {

// The element (uuid, elem_id) of the tree, or null.
acfg_elem_info *elem_index_find(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id);

// Makes room for one more element, so that elem_index_add() cannot fail; false when the
// room cannot be allocated (the tree is unchanged then).
bool elem_index_reserve(acfg_service_info *hdl);

// Records elem, just linked at the head of the tree's list.
void elem_index_add(acfg_service_info *hdl, acfg_elem_info *elem);

// Frees the tree's index; the tree no longer has one.
void elem_index_release(acfg_service_info *hdl);

}  // namespace acfg

#endif
