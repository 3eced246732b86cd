// Configurations compared section by section: which sections match, and in which order
// the differences show.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "config_diff.h"

namespace {

using namespace acfgctl;

// A section of an element's own lines ("h: body") or a keyed one ("k h: body").
Section section(const std::string &spec) {
  Section s;
  std::string text = spec;
  if (text.starts_with("k ")) {
    s.keyed = true;
    text = text.substr(2);
  }
  std::size_t colon = text.find(':');
  std::string heading = text.substr(0, colon);
  if (!heading.empty()) s.heading = heading;
  s.body.push_back({{}, colon == std::string::npos ? "" : text.substr(colon + 1)});
  return s;
}

Configuration configuration(const std::vector<std::string> &specs) {
  Configuration c;
  for (const std::string &spec : specs) c.sections.push_back(section(spec));
  return c;
}

struct Case {
  const char *name;
  std::vector<std::string> a, b;
  std::string printed;  // after the header
};

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

class PrintDiff : public testing::TestWithParam<Case> {};

TEST_P(PrintDiff, ShowsEachDifferenceOnce) {
  std::ostringstream out;
  bool differ = print_diff(out, configuration(GetParam().a), configuration(GetParam().b), "A", "B");
  const std::string &printed = GetParam().printed;
  EXPECT_EQ(differ, !printed.empty());
  EXPECT_EQ(out.str(), printed.empty() ? "" : "--- A\n+++ B\n" + printed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintDiff,
    testing::Values(
        Case{"Equal",
             {"hostname a", "k vlan 10:  name ten\n"},
             {"hostname a", "k vlan 10:  name ten\n"},
             ""},
        // Sections of an element's own lines repeat their headings; the nth matches the nth.
        Case{"RepeatedHeadingsMatchInTurn",
             {"!", "hostname a", "!", "feature lacp"},
             {"!", "hostname b", "!", "feature lacp"},
             "-hostname a\n+hostname b\n"},
        Case{"OneRepeatLess", {"!", "!", "end"}, {"!", "end"}, "-!\n"},
        // A keyed section and an element's line with the same heading are not one section.
        Case{"KindsApart", {"k vlan 10:"}, {"vlan 10"}, "-vlan 10\n+vlan 10\n"},
        Case{"LinesBeforeAnyHeading",
             {":  left over\n", "end"},
             {":  left\n", "end"},
             "@@ -1,1 +1,1 @@\n-  left over\n+  left\n"},
        Case{"RemovedAndAddedAtTheEnd", {"a", "b"}, {"a", "c"}, "-b\n+c\n"},
        Case{"ChangedBodyUnderItsHeading",
             {"k interface Ethernet1/2:  shutdown\n  mtu 1500\n"},
             {"k interface Ethernet1/2:  mtu 1500\n"},
             " interface Ethernet1/2\n@@ -1,2 +1,1 @@\n-  shutdown\n   mtu 1500\n"}),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

}  // namespace
