// The probe of the platform's record layout (see record.h).
#include "wire/record.h"

#include <initializer_list>

namespace acfg::wire {

namespace {

using unaligned::load;

constexpr unsigned char kFill = 0xA5;

// tlv32_len_get rounds up to 4 where the sum fits, and never below its argument.
bool sizes_drawn() {
  for (uint32_t n : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 9u, 28u, 51201u, 0x7FFFFFFFu, 0xFFFFFFF9u,
                     record_detail::kRoomMax})
    if (tlv32_len_get(n) != ((n + 3) & ~3u)) return false;
  return true;
}

// Two records appended through the platform: a 5-byte value, whose record needs
// padding, then an empty one. Each must lie where the drawn layout puts it, with its
// padding zero, the length word advanced by its room and no byte after it touched.
bool records_placed() {
  unsigned char array[64];
  std::memset(array, kFill, sizeof array);
  std::memset(array, 0, sizeof(uint32_t));
  const unsigned char value[5] = {1, 2, 3, 4, 5};
  const uint32_t capacity = sizeof array - sizeof(uint32_t);
  if (tlv32_array_add(array, capacity, 0x01020304u, sizeof value, value, 0) != TLV32_OK ||
      tlv32_array_add(array, capacity, ACFG_TLV_KEY, 0, value, 0) != TLV32_OK)
    return false;
  using namespace layout;
  const unsigned char *const first = array + sizeof(uint32_t);
  const unsigned char *const second = first + TLV32_HDR_LEN + 8;  // 5 value bytes, 3 padding
  const unsigned char *const end = second + TLV32_HDR_LEN;
  const unsigned char pad[3] = {0, 0, 0};
  if (load(array) != static_cast<uint32_t>(end - first) || load(first, kTypeAt) != 0x01020304u ||
      load(first, kLengthAt) != sizeof value ||
      std::memcmp(first + TLV32_HDR_LEN, value, sizeof value) != 0 ||
      std::memcmp(first + TLV32_HDR_LEN + sizeof value, pad, sizeof pad) != 0 ||
      load(second, kTypeAt) != ACFG_TLV_KEY || load(second, kLengthAt) != 0)
    return false;
  for (const unsigned char *at = end; at < array + sizeof array; ++at)
    if (*at != kFill) return false;
  return true;
}

}  // namespace

bool records_probe() {
  return sizes_drawn() && records_placed();
}

}  // namespace acfg::wire
