// Reading command messages and their heap copies at any alignment, with the layout
// constants of acfg/render.h: the one place that rendering, which makes the copies, and
// the encoder and release pass, which read and free them, take them apart.
//
// A saved copy (an element's rxh) and a message entry copy (an id_table value) are heap
// blocks of L + 44 bytes with a command message of L bytes at offset 44; L is the
// message's own length word. A saved copy is known by its block address, a message entry
// by the address of its message (block + 44). A command message is valid when its length
// word covers its magic word (an address-wide word at offset 60) and that word holds
// ACFG_TLV_MAGIC or ACFG_TLV_MAGIC_SWAPPED.
#ifndef ACFG_SRC_RENDER_CMD_MSG_H
#define ACFG_SRC_RENDER_CMD_MSG_H

#include <cstddef>
#include <cstdint>

#include "acfg/render.h"
#include "util/unaligned.h"

namespace acfg::cmd_msg {

// L, the number of message bytes that travel.
inline uint32_t length(const void *message) {
  return unaligned::load(message, ACFG_TLV_MSG_LEN_OFFSET);
}

// The length word is checked before the magic word is read: a message too short to hold
// its magic word is no valid message, and its copy ends before the word.
inline bool valid(const void *message) {
  if (length(message) < ACFG_TLV_MSG_MAGIC_OFFSET + sizeof(uintptr_t)) return false;
  const auto magic = unaligned::load<uintptr_t>(message, ACFG_TLV_MSG_MAGIC_OFFSET);
  return magic == ACFG_TLV_MAGIC || magic == ACFG_TLV_MAGIC_SWAPPED;
}

inline const void *saved_copy_message(const void *rxh) {
  return static_cast<const unsigned char *>(rxh) + ACFG_TLV_COPY_ROOM;
}

inline uint32_t saved_copy_length(const void *rxh) {
  return unaligned::load(rxh, ACFG_TLV_COPY_LEN_OFFSET);
}

// The message of a copy, and the heap block of a message entry from the message address
// the table stores.
inline void *copy_message(void *copy) {
  return static_cast<unsigned char *>(copy) + ACFG_TLV_COPY_ROOM;
}
inline void *entry_block(void *message) {
  return static_cast<unsigned char *>(message) - ACFG_TLV_COPY_ROOM;
}

}  // namespace acfg::cmd_msg

#endif
