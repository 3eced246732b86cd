// Unified hunks between lists of lines: where hunks start and end, and their counts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "unified_diff.h"

namespace {

// a and b are whole texts, split by lines_of in the test; hunks is the exact expected output,
// empty when nothing differs.
struct Case {
  const char *name;
  std::string a, b;
  std::string hunks;
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

class UnifiedHunks : public testing::TestWithParam<Case> {};

TEST_P(UnifiedHunks, TurnTheFirstIntoTheSecond) {
  const Case &c = GetParam();
  EXPECT_EQ(acfgctl::unified_hunks(acfgctl::lines_of(c.a), acfgctl::lines_of(c.b)), c.hunks);
}

// Ten lines leave room for two changes whose three-line contexts do not meet.
const std::string ten = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";

INSTANTIATE_TEST_SUITE_P(
    Table, UnifiedHunks,
    testing::Values(
        Case{"Equal", ten, ten, ""}, Case{"BothEmpty", "", "", ""},
        Case{"FromNothing", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        Case{"ToNothing", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
        Case{"ChangeInTheMiddle", ten, "1\n2\n3\n4\nfive\n6\n7\n8\n9\n10\n",
             "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        Case{"InsertAtTheStart", "a\nb\n", "x\na\nb\n", "@@ -1,2 +1,3 @@\n+x\n a\n b\n"},
        Case{"RemoveAtTheEnd", ten, "1\n2\n3\n4\n5\n6\n7\n8\n9\n",
             "@@ -7,4 +7,3 @@\n 7\n 8\n 9\n-10\n"},
        // Changes further apart than twice the context make two hunks; nearer, one.
        Case{"FarApart", ten, "one\n2\n3\n4\n5\n6\n7\n8\n9\nten\n",
             "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"},
        Case{"Near", ten, "one\n2\n3\n4\n5\n6\nseven\n8\n9\n10\n",
             "@@ -1,10 +1,10 @@\n-1\n+one\n 2\n 3\n 4\n 5\n 6\n-7\n+seven\n 8\n 9\n 10\n"},
        Case{"LastLineWithoutNewline", "a\nb", "a\nc", "@@ -1,2 +1,2 @@\n a\n-b\n+c\n"}),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

}  // namespace
