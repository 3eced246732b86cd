// Records of the body's TLV array, measured and appended in place.
//
// The records belong to the command-line library's TLV array: tlv32_len_get says what a
// record takes, tlv32_array_add appends it (platform/cli_tlv.h draws the layout). A large
// answer holds hundreds of thousands of records, and a call into the platform for each
// costs more than all the rest of its encoding. So at first use the library writes probe
// records through tlv32_array_add and measures probe sizes with tlv32_len_get; when the
// platform lays them out as platform/cli_tlv.h draws them, the library appends each record
// that fits itself, byte for byte as the platform would. A record that does not fit, and
// every record on a platform that lays them out in any other way, goes through
// acfg_tlv_add() as before, so that the platform decides and its refusal is reported.
#ifndef ACFG_SRC_WIRE_RECORD_H
#define ACFG_SRC_WIRE_RECORD_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "acfg/encode.h"
#include "platform/cli_tlv.h"
#include "util/unaligned.h"
#include "wire/body_layout.h"

namespace acfg::wire {

// The probe: true when the platform lays records out as platform/cli_tlv.h draws them.
bool records_probe();

// The probe's verdict, taken once, on the first call.
inline bool records_drawn_layout() {
  static const bool drawn = records_probe();
  return drawn;
}

namespace record_detail {

constexpr uint32_t kAlign = 4;
// Values of n from which n + 3 no longer fits in 32 bits: left to tlv32_len_get.
constexpr uint32_t kRoomMax = UINT32_MAX - (kAlign - 1);

// n bytes from src to dst, the short copies that most records carry done in a few moves
// instead of a call. Every load lies inside the n bytes.
inline void copy(unsigned char *dst, const unsigned char *src, uint32_t n) {
  using unaligned::load;
  using unaligned::store;
  if (n > 32) {
    std::memcpy(dst, src, n);
  } else if (n > 16) {
    struct Block {
      unsigned char b[16];
    };
    const Block head = load<Block>(src), tail = load<Block>(src, n - 16);
    store(dst, 0, head);
    store(dst, n - 16, tail);
  } else if (n >= 8) {
    const uint64_t head = load<uint64_t>(src), tail = load<uint64_t>(src, n - 8);
    store(dst, 0, head);
    store(dst, n - 8, tail);
  } else if (n >= 4) {
    const uint32_t head = load(src), tail = load(src, n - 4);
    store(dst, 0, head);
    store(dst, n - 4, tail);
  } else if (n != 0) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}

}  // namespace record_detail

// tlv32_len_get(n): the bytes that a record of n bytes, header included, takes.
inline uint32_t room_of(uint32_t n) {
  using namespace record_detail;
  if (n <= kRoomMax && records_drawn_layout()) return (n + kAlign - 1) & ~(kAlign - 1);
  return tlv32_len_get(n);
}

// The room of a record whose value has length bytes, tlv32_len_get(length + 8), the sum
// taken in 32 bits as the platform takes it.
inline uint32_t record_room(uint32_t length) {
  return room_of(length + TLV32_HDR_LEN);
}

// Writes a record of the drawn layout at `at`, whose room the caller has checked: header,
// value and zero padding, room bytes in all (room is the length plus the header, rounded
// up to the alignment). The padding is cleared first, by the aligned word it ends, so
// that the value's copy then overwrites the part of that word that is its own.
inline void record_put(unsigned char *at, uint32_t type, uint32_t length, const void *value,
                       uint32_t room) {
  using namespace record_detail;
  unaligned::store(at, layout::kTypeAt, type);
  unaligned::store(at, layout::kLengthAt, length);
  if (room != TLV32_HDR_LEN + length) unaligned::store(at, room - kAlign, uint32_t{0});
  copy(at + TLV32_HDR_LEN, static_cast<const unsigned char *>(value), length);
}

// A record of the drawn layout whose value is the n words, written word by word: they come
// from registers, where a copy would read them back from memory just written in other
// widths.
template <size_t N>
void record_put_words(unsigned char *at, uint32_t type, const uint32_t (&words)[N]) {
  unaligned::store(at, layout::kTypeAt, type);
  unaligned::store(at, layout::kLengthAt, static_cast<uint32_t>(sizeof words));
  for (size_t i = 0; i < N; ++i) unaligned::store(at, TLV32_HDR_LEN + i * layout::kWord, words[i]);
}

namespace record_detail {

// Where a record of length value bytes goes in the array, with its room; null when it
// takes the platform's path: the array or value is missing, the layout is not the drawn
// one, or the record does not fit.
inline unsigned char *place(void *array, uint32_t capacity, uint32_t length, bool has_value,
                            uint32_t *room_out) {
  if (array == nullptr || !has_value || !records_drawn_layout()) return nullptr;
  auto *const length_word = static_cast<unsigned char *>(array);
  const uint32_t used = unaligned::load(length_word);
  // 64 bits, so that no sum wraps; a record the platform would refuse takes its path.
  const uint64_t room = (uint64_t{length} + TLV32_HDR_LEN + kAlign - 1) & ~uint64_t{kAlign - 1};
  if (used > capacity || used % kAlign != 0 || room > capacity - used) return nullptr;
  *room_out = static_cast<uint32_t>(room);
  unaligned::store(length_word, 0, used + *room_out);
  return length_word + sizeof(uint32_t) + used;
}

}  // namespace record_detail

// acfg_tlv_add(array, capacity, type, length, value), written in place when the record
// fits and the platform's layout is the drawn one.
inline void record_add(void *array, uint32_t capacity, uint32_t type, uint32_t length,
                       const void *value) {
  uint32_t room;
  if (unsigned char *at = record_detail::place(array, capacity, length, value != nullptr, &room))
    record_put(at, type, length, value, room);
  else
    acfg_tlv_add(array, capacity, type, length, value);
}

// The same for a value of n words.
template <size_t N>
void record_add_words(void *array, uint32_t capacity, uint32_t type, const uint32_t (&words)[N]) {
  uint32_t room;
  if (unsigned char *at = record_detail::place(array, capacity, sizeof words, true, &room))
    record_put_words(at, type, words);
  else
    acfg_tlv_add(array, capacity, type, sizeof words, words);
}

}  // namespace acfg::wire

#endif
