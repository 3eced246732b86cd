// VSAN set stand-in: a member count followed by a bitmap of VSANs 0 to VSAN_MAX.
#include "platform/vsan.h"

#include <cstring>

#include "util/unaligned.h"

namespace {

// Keeps a set of VSAN numbers as a bitmap with a member count in front. Adding updates both parts,
// while testing reads just the bitmap. A set must be initialised or copied into before the first
// add, because adding builds on whatever count and bits are there.
constexpr size_t kBitmapOffset = 4;

uint32_t member_count(const vsan_set_t *set) {
  return acfg::unaligned::load(set->bytes);
}

void member_count_set(vsan_set_t *set, uint32_t count) {
  acfg::unaligned::store(set->bytes, 0, count);
}

// VSAN 4095 lands in byte 4 + 511 = 515, the last of the 516.
constexpr size_t byte_index(uint32_t vsan) {
  return kBitmapOffset + vsan / 8;
}

constexpr uint8_t mask_of(uint32_t vsan) {
  return static_cast<uint8_t>(1u << (vsan % 8));
}

}  // namespace

int vsan_set_init(vsan_set_t *set) {
  if (set == nullptr) return -1;
  std::memset(set->bytes, 0, sizeof set->bytes);
  return 0;
}

int vsan_set_copy(vsan_set_t *dst, const vsan_set_t *src) {
  if (dst == nullptr || src == nullptr) return -1;
  std::memmove(dst->bytes, src->bytes, sizeof dst->bytes);
  return 0;
}

int vsan_set_add(vsan_set_t *set, uint32_t vsan) {
  if (set == nullptr || vsan > VSAN_MAX) return -1;
  uint8_t &byte = set->bytes[byte_index(vsan)];
  // A VSAN already present leaves the count alone, so duplicates are not counted twice.
  if ((byte & mask_of(vsan)) == 0) {
    byte = static_cast<uint8_t>(byte | mask_of(vsan));
    member_count_set(set, member_count(set) + 1);
  }
  return 0;
}

int vsan_set_test(const vsan_set_t *set, uint32_t vsan) {
  if (set == nullptr || vsan > VSAN_MAX) return 0;
  return (set->bytes[byte_index(vsan)] & mask_of(vsan)) != 0;
}
