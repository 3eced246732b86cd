// VSAN set stand-in: membership, copying, bounds and the byte layout other processes share.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/vsan.h"

namespace {

uint32_t count_of(const vsan_set_t &set) {
  uint32_t count;
  std::memcpy(&count, set.bytes, sizeof count);
  return count;
}

TEST(VsanSet, MembersSetTheirBitAndCount) {
  vsan_set_t set;
  std::memset(&set, 0xFF, sizeof set);
  ASSERT_EQ(vsan_set_init(&set), 0);
  const uint32_t members[] = {0, 1, 9, 4094, VSAN_MAX};
  for (uint32_t v : members) ASSERT_EQ(vsan_set_add(&set, v), 0) << v;
  ASSERT_EQ(vsan_set_add(&set, 9), 0);  // already a member: counted once
  EXPECT_EQ(count_of(set), 5u);
  for (uint32_t v = 0; v <= VSAN_MAX; ++v) {
    const bool member = v == 0 || v == 1 || v == 9 || v == 4094 || v == VSAN_MAX;
    EXPECT_EQ(vsan_set_test(&set, v), member ? 1 : 0) << v;
  }
  // VSAN n lives in byte 4 + n / 8 under mask 1 << (n % 8).
  EXPECT_EQ(set.bytes[4], 0x03);
  EXPECT_EQ(set.bytes[5], 0x02);
  EXPECT_EQ(set.bytes[4 + 4094 / 8], 0xC0);
}

TEST(VsanSet, CopyAndBounds) {
  vsan_set_t src, dst;
  vsan_set_init(&src);
  vsan_set_add(&src, 4094);
  std::memset(&dst, 0x5A, sizeof dst);
  EXPECT_EQ(vsan_set_copy(&dst, &src), 0);
  EXPECT_EQ(std::memcmp(&dst, &src, sizeof src), 0);

  EXPECT_EQ(vsan_set_add(&src, VSAN_MAX + 1), -1);
  EXPECT_EQ(vsan_set_test(&src, VSAN_MAX + 1), 0);
  EXPECT_EQ(vsan_set_copy(nullptr, &src), -1);
  EXPECT_EQ(vsan_set_copy(&dst, nullptr), -1);
  EXPECT_EQ(vsan_set_init(nullptr), -1);
  EXPECT_EQ(vsan_set_test(nullptr, 1), 0);
}

}  // namespace
