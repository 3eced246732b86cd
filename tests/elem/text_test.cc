// Text lines of an element, and the rounding of strings into 32-bit records.
#include <gtest/gtest.h>

#include <string>

#include "elem/elem_fixture.h"

namespace {

TEST(PaddedStringLength, RoundsStringAndTerminatorUpToFour) {
  struct Case {
    size_t chars;
    uint32_t expected;
  };
  const Case cases[] = {{0, 4}, {1, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 12}, {255, 256}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chars);
    EXPECT_EQ(acfg_get_padded_string_length(std::string(c.chars, 'x').c_str()), c.expected);
  }
  EXPECT_EQ(acfg_get_padded_string_length(nullptr), 0u);
}

}  // namespace
