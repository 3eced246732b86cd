// The lookup tables of an owned tree (see owned_index.h).
#include "elem/owned_index.h"

#include <cstdlib>
#include <cstring>

namespace acfg::owned {

namespace {

constexpr uint32_t kSlotsMin = 16;

uint64_t mixed(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

}  // namespace

uint32_t hash_bytes(const char *bytes, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; bytes += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    h = mixed(h ^ word);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, bytes, n);
  return static_cast<uint32_t>(mixed(h ^ tail) >> 32);
}

void Index::place(Slot *slots, uint32_t mask, uint32_t hash, Ref ref) {
  uint32_t at = hash & mask;
  while (slots[at].ref != 0) at = (at + 1) & mask;
  slots[at] = {hash, ref};
}

bool Index::reserve(uint32_t n, Arena *arena) {
  const uint64_t wanted = uint64_t{count_} + n;
  uint64_t slots = slots_ == nullptr ? kSlotsMin : uint64_t{mask_} + 1;
  while (wanted > slots / 4 * 3) slots *= 2;
  if (slots_ != nullptr && slots == uint64_t{mask_} + 1) return true;
  if (slots > UINT32_MAX / sizeof(Slot)) return false;
  Slot *grown = nullptr;
  if (arena != nullptr) {
    if (const Ref at = arena->alloc(slots * sizeof(Slot), alignof(Slot)); at != 0) {
      grown = reinterpret_cast<Slot *>(arena->ptr(at));
      std::memset(static_cast<void *>(grown), 0, slots * sizeof(Slot));
    }
  } else {
    grown = static_cast<Slot *>(std::calloc(slots, sizeof(Slot)));
  }
  if (grown == nullptr) return false;
  const auto mask = static_cast<uint32_t>(slots - 1);
  if (slots_ != nullptr) {
    for (uint32_t at = 0; at <= mask_; ++at)
      if (slots_[at].ref != 0) place(grown, mask, slots_[at].hash, slots_[at].ref);
    if (!in_arena_) std::free(slots_);
  }
  slots_ = grown;
  mask_ = mask;
  in_arena_ = arena != nullptr;
  return true;
}

void Index::insert(uint32_t hash, Ref ref) {
  place(slots_, mask_, hash, ref);
  ++count_;
}

void Index::release() {
  if (!in_arena_) std::free(slots_);
  *this = Index();
}

}  // namespace acfg::owned
