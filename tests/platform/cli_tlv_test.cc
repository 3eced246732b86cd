// 32-bit aligned TLV arrays of the command-line library stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/cli_tlv.h"

namespace {

// Checks the rounding of tlv32_len_get and the records that tlv32_array_add appends behind a
// leading length word. The length word counts the record bytes after it, padding included, and the
// capacity is measured the same way. The fixture's make comes first in each array test: it sizes
// the buffer, fills it with guard bytes and sets the length to 0. A refused add must leave the
// array as it was.
TEST(Tlv32LenGet, RoundsUpToFourAndNeverBelowN) {
  struct Case {
    uint32_t n, expected;
  };
  // Rounding 0xFFFFFFFD up to a multiple of 4 would wrap to 0, so the result stops at 0xFFFFFFFF,
  // which is unaligned but not below n.
  const Case cases[] = {
      {0, 0},
      {1, 4},
      {4, 4},
      {8, 8},
      {9, 12},
      {11, 12},
      {12, 12},
      {13, 16},
      {0xFFFFFFFCu, 0xFFFFFFFCu},
      {0xFFFFFFFDu, 0xFFFFFFFFu},
      {0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(tlv32_len_get(c.n), c.expected);
  }
}

// An array of a given capacity inside a larger buffer filled with a guard byte, so that
// any write past the capacity shows.
class Tlv32ArrayTest : public testing::Test {
 protected:
  static constexpr unsigned char kGuard = 0xA5;
  static constexpr size_t kSlack = 16;

  void make(uint32_t capacity) {
    capacity_ = capacity;
    // The length word, the capacity and the slack: make(32) gives 4 + 32 + 16 = 52 bytes.
    buffer_.assign(4 + capacity + kSlack, kGuard);
    set_length_word(0);
  }
  void *array() { return buffer_.data(); }
  uint32_t word_at(size_t offset) const {
    uint32_t w;
    // Copied bytewise, as the buffer is an array of bytes and not of words.
    std::memcpy(&w, buffer_.data() + offset, sizeof w);
    return w;
  }
  uint32_t length_word() const { return word_at(0); }
  void set_length_word(uint32_t w) { std::memcpy(buffer_.data(), &w, sizeof w); }
  bool guard_intact() const {
    for (size_t i = 4 + capacity_; i < buffer_.size(); ++i)
      if (buffer_[i] != kGuard) return false;
    return true;
  }

  uint32_t capacity_ = 0;
  std::vector<unsigned char> buffer_;
};

TEST_F(Tlv32ArrayTest, RecordLayoutIsTypeLengthValueAndZeroPadding) {
  make(64);
  ASSERT_EQ(tlv32_array_add(array(), 64, 7, 5, "abcde", 0), TLV32_OK);
  EXPECT_EQ(length_word(), 16u);  // 8 header + 5 value + 3 padding
  EXPECT_EQ(word_at(4), 7u);
  EXPECT_EQ(word_at(8), 5u);
  EXPECT_EQ(std::memcmp(buffer_.data() + 12, "abcde", 5), 0);
  // The guard byte was here before, so zeros prove that the padding is written and not just
  // skipped.
  for (size_t i = 17; i < 20; ++i) EXPECT_EQ(buffer_[i], 0) << i;
  EXPECT_EQ(buffer_[20], kGuard);  // nothing written beyond the record
}

TEST_F(Tlv32ArrayTest, RecordsFollowOneAnother) {
  make(64);
  const uint32_t word = 0x11223344;
  ASSERT_EQ(tlv32_array_add(array(), 64, 3, 4, &word, 0), TLV32_OK);
  // The one byte of value is the literal's NUL. With 3 bytes of padding the record takes 12 bytes,
  // as much as the one with a 4-byte value.
  ASSERT_EQ(tlv32_array_add(array(), 64, 2, 1, "", 0), TLV32_OK);
  EXPECT_EQ(length_word(), 12u + 12u);
  EXPECT_EQ(word_at(4 + 12), 2u);  // second record's type
  EXPECT_EQ(word_at(4 + 16), 1u);  // and its length
  EXPECT_EQ(word_at(4 + 8), word);
}

TEST_F(Tlv32ArrayTest, EmptyValueTakesHeaderOnly) {
  // Exactly one header; a null value is accepted because its length is 0.
  make(8);
  ASSERT_EQ(tlv32_array_add(array(), 8, 9, 0, nullptr, 0), TLV32_OK);
  EXPECT_EQ(length_word(), 8u);
  EXPECT_TRUE(guard_intact());
}

TEST_F(Tlv32ArrayTest, FillsExactlyAndRefusesPastCapacity) {
  // A capacity of 21 holds one 16-byte record; the next one would need 12 more.
  make(21);
  ASSERT_EQ(tlv32_array_add(array(), 21, 1, 8, "12345678", 0), TLV32_OK);
  EXPECT_EQ(tlv32_array_add(array(), 21, 1, 1, "x", 0), TLV32_E_FULL);
  EXPECT_EQ(length_word(), 16u);
  EXPECT_TRUE(guard_intact());
}

TEST_F(Tlv32ArrayTest, PaddingThatWouldPassCapacityIsRefused) {
  make(10);  // 8 header + 1 value fit, the 3 padding bytes do not
  EXPECT_EQ(tlv32_array_add(array(), 10, 1, 1, "x", 0), TLV32_E_FULL);
  EXPECT_EQ(length_word(), 0u);
  EXPECT_TRUE(guard_intact());
}

TEST_F(Tlv32ArrayTest, BadArgumentsAndArraysAreRefusedUnchanged) {
  struct Case {
    const char *name;
    uint32_t length_word, length, flags;
    bool null_array, null_value;
    uint32_t expected;
  };
  // Each row trips one check: 36 is aligned but above the capacity of 32, and 6 is within it but
  // unaligned. Adding the 8-byte header to 0xFFFFFFF8 wraps to 0 in 32 bits, so a plain sum would
  // seem to fit.
  const Case cases[] = {
      {"null array", 0, 1, 0, true, false, TLV32_E_ARG},
      {"null value with length", 0, 1, 0, false, true, TLV32_E_ARG},
      {"flags", 0, 1, 1, false, false, TLV32_E_FLAGS},
      {"length word past capacity", 36, 1, 0, false, false, TLV32_E_ARRAY},
      {"length word unaligned", 6, 1, 0, false, false, TLV32_E_ARRAY},
      {"length that would wrap", 0, 0xFFFFFFFFu, 0, false, false, TLV32_E_FULL},
      {"length just under wrap", 0, 0xFFFFFFF8u, 0, false, false, TLV32_E_FULL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    make(32);
    set_length_word(c.length_word);
    // The snapshot covers the length word, the record space and the slack, so a partial write
    // shows wherever it lands.
    const std::vector<unsigned char> before = buffer_;
    EXPECT_EQ(tlv32_array_add(c.null_array ? nullptr : array(), 32, 1, c.length,
                              c.null_value ? nullptr : "x", c.flags),
              c.expected);
    EXPECT_EQ(buffer_, before);
  }
}

}  // namespace
