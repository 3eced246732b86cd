// The parts of command messages and of their heap copies that the encoder reads.
//
// A saved copy (an element's rxh) and a message entry copy (an id_table value) are heap
// blocks of L + 44 bytes with a command message of L bytes at offset 44; L is the
// message's own length word, at message offset 4. A saved copy is known by its block
// address, a message entry by the address of its message (block + 44). A command message
// is valid when its magic word, at message offset 60, is 0x1ABCD or that value with its
// bytes reversed.
#ifndef ACFG_SRC_WIRE_CMD_MSG_H
#define ACFG_SRC_WIRE_CMD_MSG_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace acfg::cmd_msg {

inline constexpr uint32_t kHeadroom = 44;
inline constexpr size_t kLengthOffset = 4;
inline constexpr size_t kMagicOffset = 60;
inline constexpr uint32_t kMagic = 0x1ABCDu;
inline constexpr uint32_t kMagicSwapped = 0xCDAB0100u;

inline uint32_t word_at(const void *base, size_t offset) {
  uint32_t word;
  std::memcpy(&word, static_cast<const unsigned char *>(base) + offset, sizeof word);
  return word;
}

// L, the number of message bytes that travel.
inline uint32_t length(const void *message) {
  return word_at(message, kLengthOffset);
}

// A message too short to hold its magic word is no valid message: its copy ends before
// the word, and reading it would run past the block.
inline bool valid(const void *message) {
  if (length(message) < kMagicOffset + sizeof(uint32_t)) return false;
  const uint32_t magic = word_at(message, kMagicOffset);
  return magic == kMagic || magic == kMagicSwapped;
}

inline const void *saved_copy_message(const void *rxh) {
  return static_cast<const unsigned char *>(rxh) + kHeadroom;
}

inline uint32_t saved_copy_length(const void *rxh) {
  return length(saved_copy_message(rxh));
}

// The heap block of a message entry, from the message address the table stores.
inline void *entry_block(void *message) {
  return static_cast<unsigned char *>(message) - kHeadroom;
}

}  // namespace acfg::cmd_msg

#endif
