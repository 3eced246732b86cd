// The storage of an owned tree: blocks that the tree fills and frees all at once.
//
// What an owned tree holds lives here (but for the newest element's image, in the tree's
// scratch, and the table of its elements), named by a Ref, a 32-bit position: the block's
// number in its high 16 bits, the offset in the block in its low 16. A Ref is half a
// pointer on a 64-bit ABI, and a tree of ordinary records fits in a few dozen blocks that
// its release frees without visiting a record.
//
// Small records (element pages, sections, lists of entries) share blocks that grow from
// the tree's first, which lives in its handle, to 64 KiB, so that a small tree takes one
// allocation and a large one wastes less than a block. Strips (below), and an allocation
// too large to share a block, get blocks of their own.
//
// Ref 0 names nothing: the first block's first bytes are never handed out.
#ifndef ACFG_SRC_ELEM_OWNED_ARENA_H
#define ACFG_SRC_ELEM_OWNED_ARENA_H

#include <cstddef>
#include <cstdint>

namespace acfg::owned {

using Ref = uint32_t;

class Arena {
 public:
  static constexpr uint32_t kOffsetBits = 16;
  static constexpr uint32_t kBlockMax = 1u << kOffsetBits;  // bytes of the largest shared block

  // Takes first, size bytes that live as long as the arena, as block 0.
  void init(void *first, uint32_t size);

  // n bytes at a multiple of align (a power of two up to 8) in a shared block, after what
  // was allocated there before, or in a block of their own when they are too many to share
  // one; 0 when no block can be allocated.
  Ref alloc(size_t n, uint32_t align);

  // A block of its own of n bytes, at offset 0 of it; only its first kBlockMax bytes can be
  // named by Refs other than the block's. 0 when it cannot be allocated.
  Ref block(size_t n);

  // Grows the allocation of room bytes at at by more bytes in place, when it is the last
  // one of the shared block that takes allocations and the block has the room; false
  // otherwise.
  bool extend(Ref at, uint32_t room, uint32_t more);

  unsigned char *ptr(Ref r) const { return blocks_[r >> kOffsetBits] + (r & kOffsetMask); }

  // Frees every block but the first; the arena is unusable afterwards.
  void release();

 private:
  static constexpr uint32_t kOffsetMask = kBlockMax - 1;
  static constexpr uint32_t kFirstGrown = 4096;
  static constexpr uint32_t kInlineTable = 8;

  // Adds block to the table; a shared one takes the allocations from then on.
  bool block_add(unsigned char *block, size_t size, bool shared);

  unsigned char **blocks_ = nullptr;  // inline_ until more blocks than it holds
  uint32_t count_ = 0;
  uint32_t table_room_ = 0;
  uint32_t tail_block_ = 0;  // the shared block that allocations go to
  uint32_t tail_used_ = 0;   // its bytes taken
  uint32_t tail_size_ = 0;   // its size
  uint32_t grown_ = 0;       // size of the last shared block allocated, 0 before the first
  unsigned char *inline_[kInlineTable] = {};
};

// A run of blocks of its own filled in one direction, so that what is placed one after
// another lies side by side: each placement after the last (kUp), or before it (kDown).
// Blocks double from kFirst to the largest that Refs can name throughout; a placement
// larger than that gets a block of its own.
class Strip {
 public:
  enum class Way { kUp, kDown };

  // n bytes placed next to the last placement, or at the end of a new block that the
  // placements go on from; 0 when no block can be had.
  Ref place(Arena &arena, uint32_t n, Way way);

  // Grows the last placement upwards, from len bytes at at by more, when its block has the
  // room; false otherwise.
  bool extend(Ref at, uint32_t len, uint32_t more);

 private:
  static constexpr uint32_t kFirst = 256;
  static constexpr uint32_t kLargest = Arena::kBlockMax;

  Ref block_ = 0;
  uint32_t used_ = 0;  // bytes placed, from the block's start (kUp) or end (kDown)
  uint32_t size_ = 0;
};

}  // namespace acfg::owned

#endif
