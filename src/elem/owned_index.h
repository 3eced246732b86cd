// The lookup tables of an owned tree: open addressing over Refs, each slot holding the
// Ref and its hash, so that a probe touches the record only when the hashes agree.
//
// A table is made when the first Ref goes in, doubles when three quarters full, and is
// one block of the C library, freed with the tree; reserve() comes before insert(), so
// that an operation that cannot get the room fails before it changes anything.
#ifndef ACFG_SRC_ELEM_OWNED_INDEX_H
#define ACFG_SRC_ELEM_OWNED_INDEX_H

#include <cstddef>
#include <cstdint>

#include "elem/owned_arena.h"

namespace acfg::owned {

// Hashes of what the tables look up: a pair of words, and bytes.
inline uint32_t hash_words(uint32_t a, uint32_t b) {
  return static_cast<uint32_t>(((uint64_t{a} << 32 | b) * 0x9E3779B97F4A7C15ull) >> 32);
}
uint32_t hash_bytes(const char *bytes, size_t n);

class Index {
 public:
  // The Ref stored with hash that matches(ref) accepts, or 0.
  template <typename Matches>
  Ref find(uint32_t hash, Matches &&matches) const {
    if (slots_ == nullptr) return 0;
    for (uint32_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot &slot = slots_[at];
      if (slot.ref == 0) return 0;
      if (slot.hash == hash && matches(slot.ref)) return slot.ref;
    }
  }

  // Room for n more Refs; false when it cannot be allocated, the table unchanged.
  bool reserve(uint32_t n);
  // Stores ref under hash, in room that reserve() made.
  void insert(uint32_t hash, Ref ref);
  void release();

 private:
  struct Slot {
    uint32_t hash;
    Ref ref;  // 0: free
  };

  static void place(Slot *slots, uint32_t mask, uint32_t hash, Ref ref);

  Slot *slots_ = nullptr;
  uint32_t mask_ = 0;  // slots - 1
  uint32_t count_ = 0;
};

}  // namespace acfg::owned

#endif
