// The storage of an owned tree: blocks that the tree fills in creation order and frees
// all at once.
//
// What an owned tree holds lives here (but for the newest element's image, in the tree's
// scratch, and the table of its elements), named by a Ref, a 32-bit position: the block's
// number in its high 16 bits, the offset in the block in its low 16. A Ref is half a pointer on a
// 64-bit ABI, and a tree of ordinary records fits in a few dozen blocks that its release frees
// without visiting a record. Blocks hold at most 64 KiB and grow from the tree's first, which lives
// in its handle, to 64 KiB, so that a small tree takes one allocation and a large one wastes less
// than a block. An allocation larger than a block gets a block of its own, of any size, which can
// be resized in place (a long text) and freed when it is given up.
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

  // n bytes at a multiple of align (a power of two up to 8) after everything allocated
  // so far; 0 when no block can be allocated.
  Ref alloc(size_t n, uint32_t align);

  // Grows the allocation of room bytes at at by more bytes in place, when it is the last
  // one of the current block and the block has the room; false otherwise.
  bool extend(Ref at, uint32_t room, uint32_t more);

  // True when at is an allocation with a block of its own.
  bool alone(Ref at) const { return (at & kOffsetMask) == 0 && at != 0; }
  // Resizes such an allocation to n bytes, keeping its bytes and its Ref; false when it
  // cannot be, with the allocation unchanged.
  bool resize_alone(Ref at, size_t n);
  // Frees such an allocation once nothing names it any more.
  void drop_alone(Ref at);

  unsigned char *ptr(Ref r) const { return blocks_[r >> kOffsetBits] + (r & kOffsetMask); }

  // Frees every block but the first; the arena is unusable afterwards.
  void release();

 private:
  static constexpr uint32_t kOffsetMask = kBlockMax - 1;
  static constexpr uint32_t kFirstGrown = 4096;
  static constexpr uint32_t kInlineTable = 8;

  bool block_add(unsigned char *block, size_t size, bool shared);

  unsigned char **blocks_ = nullptr;  // inline_ until more blocks than it holds
  uint32_t count_ = 0;                // blocks, including freed ones (null)
  uint32_t table_room_ = 0;
  uint32_t tail_block_ = 0;  // the shared block that allocations go to
  uint32_t tail_used_ = 0;   // its bytes taken
  uint32_t tail_size_ = 0;   // its size
  uint32_t grown_ = 0;       // size of the last shared block allocated, 0 before the first
  unsigned char *inline_[kInlineTable] = {};
};

// A run of blocks taken from the arena and filled in one direction, so that what is placed
// one after another lies side by side: each placement after the last (kUp), or before it
// (kDown). Blocks double from kFirst to the largest the arena shares; a placement larger
// than that gets a block of its own.
class Strip {
 public:
  enum class Way { kUp, kDown };

  // n bytes placed next to the last placement, or at the start of a new block; 0 when no
  // block can be had.
  Ref place(Arena &arena, uint32_t n, Way way);

  // Grows the last placement upwards, from len bytes at at by more, when its block has the
  // room; false otherwise.
  bool extend(Ref at, uint32_t len, uint32_t more);

 private:
  static constexpr uint32_t kFirst = 256;
  static constexpr uint32_t kLargest = Arena::kBlockMax - 8;

  Ref block_ = 0;
  uint32_t used_ = 0;  // bytes placed, from the block's start (kUp) or end (kDown)
  uint32_t size_ = 0;
};

}  // namespace acfg::owned

#endif
