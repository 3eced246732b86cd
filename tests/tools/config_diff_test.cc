// Configurations compared as a replay would differ: which sections pair, how order shows,
// and how each hunk is named.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "config_diff.h"

namespace {

using namespace acfgctl;

// A section from "SAP|heading:body" (an element's own lines) or "k SAP|heading:body" (a
// keyed one); a keyed section's body may hold the parts of several services, as
// "body|SAP|body".
Section section(const std::string &spec) {
  Section s;
  std::string text = spec;
  if (text.starts_with("k ")) {
    s.keyed = true;
    text = text.substr(2);
  }
  std::size_t colon = text.find(':');
  std::string head = text.substr(0, colon);
  std::size_t bar = head.find('|');
  uint32_t sap = static_cast<uint32_t>(std::stoul(head.substr(0, bar)));
  if (bar + 1 < head.size()) s.heading = head.substr(bar + 1);
  std::string body = colon == std::string::npos ? "" : text.substr(colon + 1);
  for (;;) {
    std::size_t next = body.find('|');
    s.body.push_back({{sap, {}}, body.substr(0, next)});
    if (next == std::string::npos) break;
    std::size_t after = body.find('|', next + 1);
    sap = static_cast<uint32_t>(std::stoul(body.substr(next + 1, after - next - 1)));
    body = body.substr(after + 1);
  }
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

TEST_P(PrintDiff, ShowsWhatAReplayWouldChange) {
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
             {"1|hostname a", "k 1|vlan 10:  name ten\n"},
             {"1|hostname a", "k 1|vlan 10:  name ten\n"},
             ""},
        // What prints the same is the same, whichever service sends it.
        Case{"SameTextFromAnotherService", {"1|hostname a"}, {"2|hostname a"}, ""},
        // Order is what a replay sees: a line that moves is a change.
        Case{"OwnLinesSwapped",
             {"7|access-list 1 deny 10.0.0.0/8", "7|access-list 1 permit any"},
             {"7|access-list 1 permit any", "7|access-list 1 deny 10.0.0.0/8"},
             "@@ -1,2 +1,2 @@ access-list 1 permit any (service 7)\n"
             "+access-list 1 permit any\n"
             " access-list 1 deny 10.0.0.0/8\n"
             "-access-list 1 permit any\n"},
        Case{"BodyLinesSwapped",
             {"k 7|route-map A permit 10:  match tag 5\n  set metric 2\n"},
             {"k 7|route-map A permit 10:  set metric 2\n  match tag 5\n"},
             "@@ -1,3 +1,3 @@ route-map A permit 10 (service 7)\n"
             " route-map A permit 10\n"
             "-  match tag 5\n"
             "   set metric 2\n"
             "+  match tag 5\n"},
        // Repeated headings pair by service: when one service stops, its section goes and
        // the other's stays as it was.
        Case{"RepeatedHeadingsPairByService",
             {"1|line vty:  login local\n", "2|line vty:  exec-timeout 5\n", "1|end"},
             {"2|line vty:  exec-timeout 5\n", "1|end"},
             "@@ -1,5 +1,3 @@ line vty (service 1)\n"
             "-line vty\n"
             "-  login local\n"
             " line vty\n"
             "   exec-timeout 5\n"
             " end\n"},
        Case{"RepeatsOfOneServicePairInTurn",
             {"1|!", "1|hostname a", "1|!", "1|feature lacp"},
             {"1|!", "1|hostname b", "1|!", "1|feature lacp"},
             "@@ -1,4 +1,4 @@ hostname a (service 1)\n"
             " !\n"
             "-hostname a\n"
             "+hostname b\n"
             " !\n"
             " feature lacp\n"},
        // A keyed section pairs by its heading with an element's line on the other side:
        // a block that several elements send is merged, and keyed, only while they do.
        Case{"KeyedPairsWithOwnLinesByHeading",
             {"k 1|vlan 10:", "1|a"},
             {"1|vlan 10", "1|b"},
             "@@ -1,2 +1,2 @@ a (service 1)\n vlan 10\n-a\n+b\n"},
        Case{"LinesBeforeAnyHeading",
             {"1|:  left over\n", "1|end"},
             {"1|:  left\n", "1|end"},
             "@@ -1,2 +1,2 @@ service 1\n-  left over\n+  left\n end\n"},
        // A keyed section gathers several services' lines: the hunk names those that change.
        Case{"ChangeInOneServicesPartOfASection",
             {"k 5|interface Ethernet1/2:  shutdown\n|7|  channel-group 5\n"},
             {"k 5|interface Ethernet1/2:  shutdown\n|7|  channel-group 6\n"},
             "@@ -1,3 +1,3 @@ interface Ethernet1/2 (service 7)\n"
             " interface Ethernet1/2\n"
             "   shutdown\n"
             "-  channel-group 5\n"
             "+  channel-group 6\n"},
        Case{"HunkNamesEveryServiceThatChanges",
             {"k 5|interface Ethernet1/2:  shutdown\n|7|  channel-group 5\n"},
             {"k 5|interface Ethernet1/2:  no shutdown\n|7|  channel-group 6\n"},
             "@@ -1,3 +1,3 @@ interface Ethernet1/2 (services 5 7)\n"
             " interface Ethernet1/2\n"
             "-  shutdown\n"
             "-  channel-group 5\n"
             "+  no shutdown\n"
             "+  channel-group 6\n"},
        Case{"SectionGoneWithItsServices",
             {"1|hostname a", "k 5|interface Ethernet1/3:  shutdown\n|7|  channel-group 5\n"},
             {"1|hostname a"},
             "@@ -1,4 +1,1 @@ interface Ethernet1/3 (services 5 7)\n"
             " hostname a\n"
             "-interface Ethernet1/3\n"
             "-  shutdown\n"
             "-  channel-group 5\n"}),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

}  // namespace
