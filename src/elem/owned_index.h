// The lookup tables of an owned tree: open addressing over 32-bit values (a Ref, or an
// entry's number + 1; 0 marks a free slot), each slot holding the value and its hash, so
// that a probe touches the record only when the hashes agree.
//
// A table is made when the first value goes in and doubles when three quarters full;
// reserve() comes before insert(), so that an operation that cannot get the room fails
// before it changes anything. Its slots come from the C library, freed by release(), or
// from an arena, where a table outgrown stays until the arena goes.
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

  // Room for n more values, from arena when it is given; false when it cannot be
  // allocated, the table unchanged.
  bool reserve(uint32_t n, Arena *arena = nullptr);
  // Stores ref under hash, in room that reserve() made.
  void insert(uint32_t hash, Ref ref);
  // Frees slots that came from the C library.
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
  bool in_arena_ = false;
};

}  // namespace acfg::owned

#endif
