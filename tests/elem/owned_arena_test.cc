// The owned trees' arena and strips, where what one placement may grow into is decided.
#include <gtest/gtest.h>

#include <cstring>

#include "elem/owned_arena.h"

namespace acfg::owned {
namespace {

// A placement too large for a shared block gets one of its own; its end, reckoned in Refs,
// can fall exactly where the strip's next block is filled to. It is not the strip's last
// placement, so it never grows in place there.
TEST(OwnedStrip, APlacementInABlockOfItsOwnNeverGrowsIntoTheNextBlock) {
  alignas(8) static unsigned char first[256];
  Arena arena;
  arena.init(first, sizeof first);
  Strip strip;
  ASSERT_NE(strip.place(arena, 100, Strip::Way::kUp), 0u);
  const Ref big = strip.place(arena, 80000, Strip::Way::kUp);
  ASSERT_NE(big, 0u);
  const Ref next = strip.place(arena, 14464, Strip::Way::kUp);
  ASSERT_NE(next, 0u);
  ASSERT_EQ(big + 80000, next + 14464) << "the case this test is about";
  EXPECT_FALSE(strip.extend(big, 80000, 100));
  EXPECT_TRUE(strip.extend(next, 14464, 100));  // the last placement still grows
  arena.release();
}

}  // namespace
}  // namespace acfg::owned
