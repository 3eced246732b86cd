// Natural ordering of interface names and section lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "natural_order.h"

namespace {

struct Case {
  const char *a;
  const char *b;
  int sign;  // of natural_compare(a, b)
};

// The quotes keep the empty string of one pair visible in the test output.
void PrintTo(const Case &c, std::ostream *os) {
  *os << '"' << c.a << "\" vs \"" << c.b << '"';
}

class NaturalCompare : public testing::TestWithParam<Case> {};

// Reduces a result to -1, 0 or 1, since the table fixes the sign and not the size: -7 gives 0 - 1
// = -1.
int sign_of(int v) {
  return (v > 0) - (v < 0);
}

TEST_P(NaturalCompare, OrdersPairAndItsMirror) {
  const Case &c = GetParam();
  EXPECT_EQ(sign_of(acfgctl::natural_compare(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
  // Swapping the arguments must flip the sign, and 0 must stay 0; std::sort depends on such a
  // consistent order.
  EXPECT_EQ(sign_of(acfgctl::natural_compare(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NaturalCompare,
    testing::Values(Case{"Ethernet1/2", "Ethernet1/10", -1},
                    Case{"Ethernet2/1", "Ethernet10/1", -1}, Case{"Ethernet1/9", "Ethernet1/9", 0},
                    Case{"port-channel9", "port-channel10", -1}, Case{"Ethernet1/1", "Vlan1", -1},
                    Case{"a", "a1", -1},                         // a prefix goes first
                    Case{"", "a", -1}, Case{"a10b", "a10a", 1},  // text after equal numbers decides
                    Case{"eth01", "eth1", -1},                   // equal values: the bytes decide
                    Case{"eth007", "eth8", -1},  // leading zeros do not count as size
                    Case{"x99999999999999999999", "x100000000000000000000", -1},  // past 64 bits
                    Case{"a\xff", "a1", 1},  // bytes compare unsigned
                    Case{"vlan 10", "vlan configuration 10", -1},
                    Case{"loopback2", "Vlan20", -1},  // letters regardless of case
                    Case{"Vlan1", "vlan1", -1},       // equal but for case: the bytes decide
                    Case{"vlan2", "Vlan10", -1}, Case{"[", "a", -1}, Case{"[", "A", -1}));

TEST(NaturalSort, SortsInterfaceNamesAsAPersonWould) {
  const std::vector<std::string> expected = {
      "Ethernet1/1", "Ethernet1/2",   "Ethernet1/10",   "Ethernet2/1", "Ethernet10/1", "loopback0",
      "mgmt0",       "port-channel2", "port-channel10", "Vlan2",       "Vlan10"};
  std::vector<std::string> names = expected;
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  std::sort(names.begin(), names.end(), acfgctl::natural_less);
  EXPECT_EQ(names, expected);
}

}  // namespace
