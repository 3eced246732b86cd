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

// acfg_tlv_add(array, capacity, type, length, value), written in place when the record
// fits and the platform's layout is the drawn one.
inline void record_add(void *array, uint32_t capacity, uint32_t type, uint32_t length,
                       const void *value) {
  using namespace record_detail;
  if (array == nullptr || value == nullptr || !records_drawn_layout()) {
    acfg_tlv_add(array, capacity, type, length, value);
    return;
  }
  auto *const length_word = static_cast<unsigned char *>(array);
  const uint32_t used = unaligned::load(length_word);
  // 64 bits, so that no sum wraps; a record the platform would refuse takes its path.
  const uint64_t room = (uint64_t{length} + TLV32_HDR_LEN + kAlign - 1) & ~uint64_t{kAlign - 1};
  if (used > capacity || used % kAlign != 0 || room > capacity - used) {
    acfg_tlv_add(array, capacity, type, length, value);
    return;
  }
  unsigned char *const at = length_word + sizeof(uint32_t) + used;
  unaligned::store(at, layout::kTypeAt, type);
  unaligned::store(at, layout::kLengthAt, length);
  std::memcpy(at + TLV32_HDR_LEN, value, length);
  std::memset(at + TLV32_HDR_LEN + length, 0, room - TLV32_HDR_LEN - length);
  unaligned::store(length_word, 0, used + static_cast<uint32_t>(room));
}

}  // namespace acfg::wire

#endif
