// Records as an owned tree keeps them: already in the layout of the body's TLV array as
// platform/cli_tlv.h draws it (type word, length word, value, zero padding to 4), so that
// the encoding pass copies them whole where the platform lays its records out that way,
// and reads them back one by one where it does not (wire/owned_passes.cc).
#ifndef ACFG_SRC_ELEM_OWNED_RECORDS_H
#define ACFG_SRC_ELEM_OWNED_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/cli_tlv.h"
#include "util/unaligned.h"

namespace acfg::owned {

// Bytes that a record with a value of n bytes takes.
constexpr uint64_t record_room(uint64_t n) {
  return (n + TLV32_HDR_LEN + 3) & ~uint64_t{3};
}

// The room of a text record of n characters and the NUL.
constexpr uint64_t text_room(uint64_t n) {
  return record_room(n + 1);
}

inline uint32_t record_type(const unsigned char *at) {
  return unaligned::load(at);
}
inline uint32_t record_length(const unsigned char *at) {
  return unaligned::load(at, sizeof(uint32_t));
}
inline unsigned char *record_value(unsigned char *at) {
  return at + TLV32_HDR_LEN;
}
inline const unsigned char *record_value(const unsigned char *at) {
  return at + TLV32_HDR_LEN;
}
inline uint32_t record_room_at(const unsigned char *at) {
  return static_cast<uint32_t>(record_room(record_length(at)));
}

// Writes the header of a record of length value bytes and zeroes its padding; the value is
// the caller's to write.
inline void record_open(unsigned char *at, uint32_t type, uint32_t length) {
  unaligned::store<uint32_t>(at, static_cast<size_t>(record_room(length)) - sizeof(uint32_t), 0);
  unaligned::store(at, 0, type);
  unaligned::store(at, sizeof type, length);
}

// Writes a whole record; room(length) bytes.
inline void record_put(unsigned char *at, uint32_t type, uint32_t length, const void *value) {
  record_open(at, type, length);
  std::memcpy(record_value(at), value, length);
}

// Calls fn(type, length, value) for each record of the bytes bytes at at.
template <typename Fn>
void for_each_record(const unsigned char *at, size_t bytes, Fn &&fn) {
  for (const unsigned char *const end = at + bytes; at < end; at += record_room_at(at))
    fn(record_type(at), record_length(at), record_value(at));
}

}  // namespace acfg::owned

#endif
