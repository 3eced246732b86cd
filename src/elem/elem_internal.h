// Helpers shared by the element operations.
#ifndef ACFG_SRC_ELEM_ELEM_INTERNAL_H
#define ACFG_SRC_ELEM_ELEM_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "acfg/elem.h"
#include "elem/owned_tree.h"

namespace acfg {

// The uuid an operation works on: the tree's default when the caller gave 0.
inline uint32_t effective_uuid(const acfg_service_info *hdl, uint32_t uuid) {
  return uuid != 0 ? uuid : hdl->uuid;
}

// The 2 blanks per level of an indentation, the level capped at ACFG_INDENT_MAX.
std::string_view indent_blanks(uint32_t level);

// Appends indent_blanks(level) to text.
void indent_append(GString *text, uint32_t level);

// The words that elements of both kinds of tree have, wherever each kind keeps them.
inline void flags_or(acfg_elem_info *elem, uint32_t bits) {
  if (const owned::Elem *o = owned::of(elem)) {
    const owned::Tree &tree = owned::tree_of(*o);
    owned::header_word_set(tree, *o, owned::kFlags,
                           owned::header_word(tree, *o, owned::kFlags) | bits);
  } else {
    elem->flags |= bits;
  }
}

inline void is_tlv_set(acfg_elem_info *elem, uint32_t is_tlv) {
  if (const owned::Elem *o = owned::of(elem))
    owned::header_word_set(owned::tree_of(*o), *o, owned::kIsTlv, is_tlv);
  else
    elem->is_tlv = is_tlv;
}

inline uint32_t elem_id_of(const acfg_elem_info *elem) {
  if (const owned::Elem *o = owned::of(elem))
    return owned::header_word(owned::tree_of(*o), *o, owned::kElemId);
  return elem->elem_id;
}

inline acfg_id_kind id_kind_of(const acfg_elem_info *elem) {
  if (const owned::Elem *o = owned::of(elem)) return owned::id_kind_of(*o);
  return elem->id_kind;
}

// acfg_elem_info_search on element (default uuid, elem_id); ACFG_E_INVALID for a null hdl.
uint32_t elem_find(acfg_service_info *hdl, uint32_t elem_id, acfg_elem_info **out);

// acfg_elem_info_search that traces the element it could not find.
uint32_t elem_find_traced(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                          acfg_elem_info **out);

// Adds key with (id, lines) to elem's key_table unless it is there, and sets is_tlv to 0.
// 0, or ACFG_E_NOMEM with the table unchanged.
uint32_t key_add_to_elem(acfg_elem_info *elem, const char *key, uint32_t id, const char *lines,
                         size_t lines_len);

// Adds key with (0, lines) to element (default uuid, elem_id), as acfg_elem_key_add_indent()
// does with a record holding lines (null counting as empty). Its status.
uint32_t key_add_with_lines(acfg_service_info *hdl, uint32_t elem_id, const char *key,
                            const char *lines);

// Points the tree's default uuid at a target component for the length of one call, as the
// key and rendering operations work on the default uuid's elements (the SNMP sections).
class DefaultUuidScope {
 public:
  DefaultUuidScope(acfg_service_info *hdl, uint32_t uuid) : hdl_(hdl), saved_(hdl->uuid) {
    hdl->uuid = uuid;
  }
  ~DefaultUuidScope() { hdl_->uuid = saved_; }
  DefaultUuidScope(const DefaultUuidScope &) = delete;
  DefaultUuidScope &operator=(const DefaultUuidScope &) = delete;

 private:
  acfg_service_info *hdl_;
  uint32_t saved_;
};

}  // namespace acfg

#endif
