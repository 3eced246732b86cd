// What an element's id_table holds, as the size, encoding and release passes read it.
//
// The library records the kind of the entries it adds in id_kind, which stays the
// authority once set. A generator that filled id_table itself, as the element record
// allows, may have said what it holds only through is_tlv: while id_kind is unset, a
// non-zero is_tlv means message entries and 0 text entries.
#ifndef ACFG_SRC_WIRE_ID_ENTRIES_H
#define ACFG_SRC_WIRE_ID_ENTRIES_H

#include "acfg/elem.h"

namespace acfg::wire {

inline bool holds_messages(const acfg_elem_info *elem) {
  return elem->id_kind != ACFG_ID_EMPTY ? elem->id_kind == ACFG_ID_MSG : elem->is_tlv != 0;
}

}  // namespace acfg::wire

#endif
