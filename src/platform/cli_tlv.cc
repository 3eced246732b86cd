// Command-line library stand-in: appending records to a 32-bit aligned TLV array.
#include "platform/cli_tlv.h"

#include <cstring>

#include "util/unaligned.h"

namespace {

constexpr uint32_t kAlign = 4;

}  // namespace

using acfg::unaligned::load;
using acfg::unaligned::store;

uint32_t tlv32_len_get(uint32_t n) {
  if (n > UINT32_MAX - (kAlign - 1)) return UINT32_MAX;
  // Adding 3 and clearing the low two bits rounds up: 13 becomes 16, while 12 stays 12.
  return (n + kAlign - 1) & ~(kAlign - 1);
}

uint32_t tlv32_array_add(void *array, uint32_t capacity, uint32_t type, uint32_t length,
                         const void *value, uint32_t flags) {
  if (array == nullptr || (value == nullptr && length != 0)) return TLV32_E_ARG;
  if (flags != 0) return TLV32_E_FLAGS;
  auto *const length_word = static_cast<unsigned char *>(array);
  unsigned char *const area = length_word + sizeof(uint32_t);
  const uint32_t used = load(length_word);
  if (used > capacity || used % kAlign != 0) return TLV32_E_ARRAY;
  // Compared before adding the header, so that no sum below can wrap.
  const uint32_t room = capacity - used;
  if (length > room || room - length < TLV32_HDR_LEN) return TLV32_E_FULL;
  // The check above leaves length + 8 at most room, so this sum cannot wrap.
  const uint32_t record = tlv32_len_get(length + TLV32_HDR_LEN);
  // Padding can still overrun a capacity that is not a multiple of 4: with capacity 14, nothing
  // used and length 5, the 13 bytes fit but the padded 16 do not.
  if (record > room) return TLV32_E_FULL;

  unsigned char *const at = area + used;
  store(at, 0, type);
  store(at, 4, length);
  if (length != 0) std::memcpy(at + TLV32_HDR_LEN, value, length);
  std::memset(at + TLV32_HDR_LEN + length, 0, record - TLV32_HDR_LEN - length);
  // Advanced last, once the record is complete; the sum stays a multiple of 4, which the next call
  // checks.
  store(length_word, 0, used + record);
  return TLV32_OK;
}
