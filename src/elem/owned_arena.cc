// The storage of an owned tree (see owned_arena.h).
#include "elem/owned_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace acfg::owned {

namespace {

// The first block hands out nothing below this offset, so that Ref 0 names nothing.
constexpr uint32_t kFirstStart = 8;
constexpr uint32_t kBlockCountMax = 1u << (32 - Arena::kOffsetBits);

uint32_t aligned(uint32_t at, uint32_t align) {
  return (at + align - 1) & ~(align - 1);
}

}  // namespace

void Arena::init(void *first, uint32_t size) {
  blocks_ = inline_;
  table_room_ = kInlineTable;
  blocks_[0] = static_cast<unsigned char *>(first);
  count_ = 1;
  tail_block_ = 0;
  tail_used_ = kFirstStart;
  tail_size_ = size;
}

bool Arena::block_add(unsigned char *block, size_t size, bool shared) {
  if (count_ == kBlockCountMax) return false;
  if (count_ == table_room_) {
    const uint32_t room = std::min(2 * table_room_, kBlockCountMax);
    void *grown = blocks_ == inline_ ? std::malloc(room * sizeof *blocks_)
                                     : std::realloc(blocks_, room * sizeof *blocks_);
    if (grown == nullptr) return false;
    if (blocks_ == inline_) std::memcpy(grown, inline_, sizeof inline_);
    blocks_ = static_cast<unsigned char **>(grown);
    table_room_ = room;
  }
  blocks_[count_] = block;
  if (shared) {
    tail_block_ = count_;
    tail_used_ = 0;
    tail_size_ = static_cast<uint32_t>(size);
  }
  ++count_;
  return true;
}

Ref Arena::block(size_t n) {
  auto *block = static_cast<unsigned char *>(std::malloc(n));
  if (block == nullptr) return 0;
  const Ref at = count_ << kOffsetBits;
  if (!block_add(block, n, false)) {
    std::free(block);
    return 0;
  }
  return at;
}

Ref Arena::alloc(size_t n, uint32_t align) {
  if (n > kBlockMax) return block(n);
  const auto size = static_cast<uint32_t>(n);
  uint32_t at = aligned(tail_used_, align);
  if (at > tail_size_ || size > tail_size_ - at) {
    // Each shared block doubles the last, up to kBlockMax, and holds at least this one.
    uint32_t grown = grown_ == 0 ? kFirstGrown : std::min(2 * grown_, kBlockMax);
    while (grown < size) grown *= 2;
    auto *block = static_cast<unsigned char *>(std::malloc(grown));
    if (block == nullptr) return 0;
    if (!block_add(block, grown, true)) {
      std::free(block);
      return 0;
    }
    grown_ = grown;
    at = 0;
  }
  tail_used_ = at + size;
  return tail_block_ << kOffsetBits | at;
}

bool Arena::extend(Ref at, uint32_t room, uint32_t more) {
  if (at >> kOffsetBits != tail_block_ || (at & kOffsetMask) + room != tail_used_ ||
      more > tail_size_ - tail_used_)
    return false;
  tail_used_ += more;
  return true;
}

void Arena::release() {
  for (uint32_t b = 1; b < count_; ++b) std::free(blocks_[b]);
  if (blocks_ != inline_) std::free(blocks_);
  blocks_ = nullptr;
  count_ = 0;
}

Ref Strip::place(Arena &arena, uint32_t n, Way way) {
  if (block_ == 0 || n > size_ - used_) {
    if (n > kLargest) return arena.block(n);
    uint32_t size = size_ == 0 ? kFirst : std::min(2 * size_, kLargest);
    while (size < n) size *= 2;
    const Ref block = arena.block(size);
    if (block == 0) return 0;
    block_ = block;
    used_ = 0;
    size_ = size;
  }
  used_ += n;
  return way == Way::kUp ? block_ + (used_ - n) : block_ + (size_ - used_);
}

bool Strip::extend(Ref at, uint32_t len, uint32_t more) {
  // at + len alone could reach into the strip's block from a large block before it.
  if (block_ == 0 || at >> Arena::kOffsetBits != block_ >> Arena::kOffsetBits ||
      at + len != block_ + used_ || more > size_ - used_)
    return false;
  used_ += more;
  return true;
}

}  // namespace acfg::owned
