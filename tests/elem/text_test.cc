// Text lines of an element, and the rounding of strings into 32-bit records.
#include <gtest/gtest.h>

#include <string>

#include "elem/elem_fixture.h"

namespace {

using acfg_test::traces;

// Two elements share the id 1 and differ in their uuid, so a text that goes to the wrong owner is
// noticed.
class TextTest : public acfg_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    // The order matters: the first uuid added becomes the default, and the calls without a uuid
    // argument then reach (5, 1).
    ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
    ASSERT_EQ(acfg_elem_add(hdl_, 7, 1, 0), ACFG_OK);
    // Drops whatever the setup traced, as the tests compare the complete trace list.
    dbg_hist_clear();
  }
  std::string text(uint32_t uuid = 5) { return elem(uuid, 1)->text->str; }
};

// The blanks go in once per call, so "a\nb\n" at level 1 leaves its second line at the margin. An
// empty string still gets its blanks. Depth stops at 127 levels, or 254 blanks: 128 and 0xFFFFFFFF
// give the same result as 127, without overflowing when doubled.
TEST_F(TextTest, IndentsByTwoBlanksALevelBeforeTheFirstLineOnly) {
  struct Case {
    const char *str;
    uint32_t indent;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 0, "abc"},
      {"abc", 2, "    abc"},
      {"", 1, "  "},
      {"", 0, ""},
      {"a\nb\n", 1, "  a\nb\n"},
      {"x", 127, std::string(254, ' ') + "x"},
      {"x", 128, std::string(254, ' ') + "x"},  // deeper levels are capped
      {"x", 0xFFFFFFFFu, std::string(254, ' ') + "x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.indent);
    // Additions append, so the text of the previous case has to go first.
    g_string_truncate(elem(5, 1)->text, 0);
    ASSERT_EQ(acfg_elem_str_add_indent(hdl_, 1, c.str, c.indent), ACFG_OK);
    EXPECT_EQ(text(), c.expected);
  }
}

TEST_F(TextTest, AppendsAccumulateAndAreTraced) {
  ASSERT_EQ(acfg_elem_str_add(hdl_, 1, "one\n"), ACFG_OK);
  ASSERT_EQ(acfg_elem_str_add_indent(hdl_, 1, "two\n", 1), ACFG_OK);
  EXPECT_EQ(text(), "one\n  two\n");
  // The trace shows the string as it was passed, without the blanks put before it.
  EXPECT_EQ(traces(), (std::vector<std::string>{"ACFG: Added(one\n) to UUID:5 Elem:1",
                                                "ACFG: Added(two\n) to UUID:5 Elem:1"}));
}

// A uuid of 0 selects the default, here 5; another value names the owner directly.
TEST_F(TextTest, ExternalFormsNameTheOwner) {
  ASSERT_EQ(acfg_external_elem_str_add(hdl_, 0, 1, "d"), ACFG_OK);
  ASSERT_EQ(acfg_external_elem_str_add(hdl_, 7, 1, "s"), ACFG_OK);
  ASSERT_EQ(acfg_external_elem_str_add_indent(hdl_, 7, 1, "t", 1), ACFG_OK);
  EXPECT_EQ(text(5), "d");
  EXPECT_EQ(text(7), "s  t");
}

// The trace carries the uuid that was really searched: 8 where it was given, and the default 5 for
// the calls that take none.
TEST_F(TextTest, MissingElementIsTracedWithTheUuidSearched) {
  EXPECT_EQ(acfg_external_elem_str_add(hdl_, 8, 1, "x"), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_str_add_indent(hdl_, 2, "x", 3), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_rbk_str_add(hdl_, 2, "x"), ACFG_E_NOT_FOUND);
  EXPECT_EQ(traces(), (std::vector<std::string>{"ACFG: Unable to find  UUID:8 Elem:1",
                                                "ACFG: Unable to find  UUID:5 Elem:2",
                                                "ACFG: Unable to find  UUID:5 Elem:2"}));
  EXPECT_EQ(text(5), "");
  EXPECT_EQ(text(7), "");
}

// The limit of 255 includes the two characters of "!#", so 253 of the 300 characters remain.
// Indentation is added outside the prefixed line.
TEST_F(TextTest, RollbackLinesArePrefixedAndCutTo255) {
  ASSERT_EQ(acfg_elem_rbk_str_add(hdl_, 1, "abc"), ACFG_OK);
  EXPECT_EQ(text(), "!#abc");
  g_string_truncate(elem(5, 1)->text, 0);
  const std::string long_line(300, 'r');
  ASSERT_EQ(acfg_elem_rbk_str_add(hdl_, 1, long_line.c_str()), ACFG_OK);
  EXPECT_EQ(text(), "!#" + long_line.substr(0, 253));
  g_string_truncate(elem(5, 1)->text, 0);
  ASSERT_EQ(acfg_elem_rbk_str_add_indent(hdl_, 1, "abc", 2), ACFG_OK);
  EXPECT_EQ(text(), "    !#abc");  // the blanks go before the prefix
}

TEST_F(TextTest, NullArgumentsAreRefused) {
  EXPECT_EQ(acfg_elem_str_add(hdl_, 1, nullptr), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_rbk_str_add(hdl_, 1, nullptr), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_str_add(nullptr, 1, "x"), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_rbk_str_add(nullptr, 1, "x"), ACFG_E_INVALID);
  EXPECT_EQ(text(), "");
}

// The terminator counts before rounding: 3 characters need 4 bytes and stay at 4, while 4 need 5
// and go up to 8. An empty string takes 4, but a null one takes 0.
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
