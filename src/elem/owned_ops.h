// What the element operations do to an owned tree (owned_tree.h). The exported
// operations check their arguments, find the element, trace and set the words both kinds
// of element have (elem_internal.h); these do the rest. Each returns 0 or ACFG_E_NOMEM,
// when the storage cannot grow or the tree's bound would pass 32 bits; a failed operation
// leaves the tree as it was.
#ifndef ACFG_SRC_ELEM_OWNED_OPS_H
#define ACFG_SRC_ELEM_OWNED_OPS_H

#include <cstdint>
#include <string_view>

#include "acfg/elem.h"
#include "elem/owned_tree.h"

namespace acfg::owned {

// A new, empty owned tree, or null when it cannot be allocated.
acfg_service_info *tree_new();

// Frees the tree and everything in it, block by block.
void tree_free(acfg_service_info *hdl);

// The element (uuid, elem_id) of the tree, or null.
acfg_elem_info *elem_find(Tree &tree, uint32_t uuid, uint32_t elem_id);

// Adds element (uuid, elem_id) at the head of the list; the caller has made sure that it
// is not there yet.
uint32_t elem_add(Tree &tree, uint32_t uuid, uint32_t elem_id, uint32_t elem_arg);

// Adds a dependency at the head of the element's.
uint32_t dep_add(Elem &elem, uint32_t dep_uuid, uint32_t dep_elem_id, uint32_t conditional);

// Takes every dependency off the element.
void deps_clear(Elem &elem);

// Appends indent and then str to the element's own text.
uint32_t text_add(Elem &elem, std::string_view indent, const char *str);

// Replaces the element's saved command copy by a copy of the len-byte message. On
// failure the element is left with no saved copy, as under the full contract.
uint32_t saved_copy_store(Elem &elem, const void *message, uint32_t len);

// Adds key with id and lines (lines_len bytes) to the element's keys unless it is there.
uint32_t key_add(Elem &elem, const char *key, uint32_t id, const char *lines, size_t lines_len);

// Appends indent and text under key in the element's key strings, adding the key when it
// is new; *gathered then points at all the text under the key, with its NUL.
uint32_t key_str_add(Elem &elem, const char *key, std::string_view indent, const char *text,
                     const char **gathered);

// Appends indent and text to the text entry of ifindex, adding the entry when it is new;
// the element's entries are text entries from then on.
uint32_t ifindex_text_add(Elem &elem, uint32_t ifindex, std::string_view indent, const char *text);

// Stores a copy of the len-byte message as the message entry of ifindex, in place of the
// one it held; the element's entries are message entries from then on.
uint32_t message_entry_store(Elem &elem, uint32_t ifindex, const void *message, uint32_t len);

// ---- Shared by the operations above ---------------------------------------------------

// Room in run for more bytes; false when it cannot be had, the run unchanged. A run that
// ends the arena grows in place, another moves to its end with twice the room.
bool run_room(Arena &arena, Run &run, uint64_t more);

// Appends indent and the n characters of str to the text record at record, which has room
// for them; returns the record's new room.
uint32_t text_record_append(unsigned char *record, std::string_view indent, const char *str,
                            size_t n);

}  // namespace acfg::owned

#endif
