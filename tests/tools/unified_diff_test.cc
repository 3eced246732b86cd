// Lines compared as diff -u compares them: the edit script, where hunks start and end,
// their counts and their headings.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "unified_diff.h"

namespace {

using acfgctl::DiffLine;
using acfgctl::Edit;

// The unified diff of a and b, the lines of a changed line's hunk named by their count.
std::string unified(const std::string &a, const std::string &b) {
  const std::vector<std::string_view> a_lines = acfgctl::lines_of(a),
                                      b_lines = acfgctl::lines_of(b);
  std::vector<DiffLine> lines;
  std::size_t i = 0, j = 0;
  for (Edit edit : acfgctl::edit_script(a_lines, b_lines)) {
    lines.push_back({edit, edit == Edit::add ? b_lines[j] : a_lines[i], 0});
    i += edit != Edit::add;
    j += edit != Edit::remove;
  }
  EXPECT_EQ(i, a_lines.size());
  EXPECT_EQ(j, b_lines.size());
  std::ostringstream out;
  acfgctl::write_unified(out, "A", "B", lines, [](std::span<const DiffLine> hunk) {
    return hunk.size() > 10 ? "many" : "";
  });
  return out.str();
}

struct Case {
  const char *name;
  std::string a, b;
  std::string hunks;  // after the header
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

class UnifiedDiff : public testing::TestWithParam<Case> {};

TEST_P(UnifiedDiff, TurnsTheFirstIntoTheSecond) {
  const Case &c = GetParam();
  EXPECT_EQ(unified(c.a, c.b), c.hunks.empty() ? "" : "--- A\n+++ B\n" + c.hunks);
}

// Ten lines leave room for two changes whose three-line contexts do not meet.
const std::string ten = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";

INSTANTIATE_TEST_SUITE_P(
    Table, UnifiedDiff,
    testing::Values(
        Case{"Equal", ten, ten, ""}, Case{"BothEmpty", "", "", ""},
        Case{"FromNothing", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        Case{"ToNothing", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
        Case{"ChangeInTheMiddle", ten, "1\n2\n3\n4\nfive\n6\n7\n8\n9\n10\n",
             "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        Case{"InsertAtTheStart", "a\nb\n", "x\na\nb\n", "@@ -1,2 +1,3 @@\n+x\n a\n b\n"},
        Case{"RemoveAtTheEnd", ten, "1\n2\n3\n4\n5\n6\n7\n8\n9\n",
             "@@ -7,4 +7,3 @@\n 7\n 8\n 9\n-10\n"},
        Case{"TwoLinesSwapped", "deny\npermit\n", "permit\ndeny\n",
             "@@ -1,2 +1,2 @@\n-deny\n permit\n+deny\n"},
        // Changes further apart than twice the context make two hunks; nearer, one.
        Case{"FarApart", ten, "one\n2\n3\n4\n5\n6\n7\n8\n9\nten\n",
             "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"},
        Case{"NearNamedByTheCaller", ten, "one\n2\n3\n4\n5\n6\nseven\n8\n9\n10\n",
             "@@ -1,10 +1,10 @@ many\n-1\n+one\n 2\n 3\n 4\n 5\n 6\n-7\n+seven\n 8\n 9\n 10\n"},
        Case{"LastLineWithoutNewline", "a\nb", "a\nc", "@@ -1,2 +1,2 @@\n a\n-b\n+c\n"}),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

// On a terminal: the colours git gives a diff, and every byte from elsewhere escaped
// around them, so that only the colours reach the terminal as controls.
TEST(UnifiedDiff, LooksAsOnATerminal) {
  const std::vector<DiffLine> lines = {
      {Edit::keep, "a", 0}, {Edit::remove, "b\x1b[2J", 0}, {Edit::add, "c", 0}};
  auto written = [&](acfgctl::DiffLook look) {
    std::ostringstream out;
    acfgctl::write_unified(
        out, "A\x07", "B", lines, [](std::span<const DiffLine>) { return "x\x1b"; }, look);
    return out.str();
  };
  EXPECT_EQ(written({true, true}),
            "\x1b[1m--- A\\x07\x1b[m\n"
            "\x1b[1m+++ B\x1b[m\n"
            "\x1b[36m@@ -1,2 +1,2 @@\x1b[m x\\x1b\n"
            " a\n"
            "\x1b[31m-b\\x1b[2J\x1b[m\n"
            "\x1b[32m+c\x1b[m\n");
  EXPECT_EQ(written({false, false}),
            "--- A\x07\n+++ B\n@@ -1,2 +1,2 @@ x\x1b\n a\n-b\x1b[2J\n+c\n");
}

// Past its bound on differences the script still turns the one into the other, taking
// the lines between the common start and end out and in whole.
TEST(EditScript, StaysBoundedOnListsWithNothingInCommon) {
  std::string a = "first\n", b = "first\n";
  for (int i = 0; i < 3000; ++i) {
    a += "a" + std::to_string(i) + "\n";
    b += "b" + std::to_string(i) + "\n";
  }
  a += "last\n";
  b += "last\n";
  const std::vector<std::string_view> a_lines = acfgctl::lines_of(a),
                                      b_lines = acfgctl::lines_of(b);
  const std::vector<Edit> script = acfgctl::edit_script(a_lines, b_lines);
  std::vector<Edit> expected(1, Edit::keep);
  expected.insert(expected.end(), 3000, Edit::remove);
  expected.insert(expected.end(), 3000, Edit::add);
  expected.push_back(Edit::keep);
  EXPECT_EQ(script, expected);
}

}  // namespace
