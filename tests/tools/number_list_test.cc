// Number lists as users type them on the command line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "failure.h"
#include "number_list.h"

namespace {

using acfgctl::parse_number_list;

// A text that must parse under the limits the test passes, and the values it must give, in the
// order of their first mention.
struct Good {
  const char *text;
  std::vector<uint32_t> values;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const Good &g, std::ostream *os) {
  *os << '"' << g.text << '"';
}

class NumberListAccepts : public testing::TestWithParam<Good> {};

TEST_P(NumberListAccepts, InOrderWithoutRepeats) {
  // Each value must lie in 1 to 4094, and one list may give at most 8 of them. The expected
  // messages of the refused texts below repeat these limits.
  EXPECT_EQ(parse_number_list(GetParam().text, 1, 4094, 8, "--vlan"), GetParam().values);
}

// In "20,1-2,20" the first 20 keeps its place and the second adds nothing. "1-8,3" names nine
// numbers but gives eight distinct values, so it shows that a repeat does not count towards the
// limit of 8.
INSTANTIATE_TEST_SUITE_P(Table, NumberListAccepts,
                         testing::Values(Good{"10", {10}}, Good{"1-3", {1, 2, 3}},
                                         Good{"20,1-2,20", {20, 1, 2}}, Good{"0x10", {16}},
                                         Good{"4094", {4094}}, Good{"5-5", {5}},
                                         Good{"1-8,3", {1, 2, 3, 4, 5, 6, 7, 8}},
                                         Good{" 1 - 3 , 20 ", {1, 2, 3, 20}}));

struct Bad {
  const char *text;
  const char *message;
};

void PrintTo(const Bad &b, std::ostream *os) {
  *os << '"' << b.text << '"';
}

class NumberListRefuses : public testing::TestWithParam<Bad> {};

TEST_P(NumberListRefuses, AsUsageErrorSayingWhy) {
  try {
    parse_number_list(GetParam().text, 1, 4094, 8, "--vlan");
    // Reached only if nothing was thrown. An exception of another type is not caught here, and
    // googletest reports it as a failure of this case.
    ADD_FAILURE() << "accepted";
  } catch (const acfgctl::Failure &failure) {
    EXPECT_EQ(failure.exit, acfgctl::Exit::usage);
    EXPECT_EQ(std::string(failure.what()), GetParam().message);
  }
}

// The messages pin down how an item is read. "1-2-3" splits at its first hyphen, so the complaint
// is about the rest, "2-3". "3 -  " is quoted without its trailing blanks. 99999999999 does not
// fit 32 bits, yet it is reported out of range with the digits as typed, not a wrapped value.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberListRefuses,
    testing::Values(
        Bad{"", "--vlan: empty item in \"\""}, Bad{"1,,2", "--vlan: empty item in \"1,,2\""},
        Bad{"1, ,2", "--vlan: empty item in \"1, ,2\""}, Bad{"1,", "--vlan: empty item in \"1,\""},
        Bad{"ten", "--vlan: \"ten\" is not a number"},
        Bad{"12x", "--vlan: \"12x\" is not a number"}, Bad{"0x", "--vlan: \"0x\" is not a number"},
        Bad{"-3", "--vlan: \"-3\" is not a number or a range"},
        Bad{"3-", "--vlan: \"3-\" is not a number or a range"},
        Bad{"3 -  ", "--vlan: \"3 -\" is not a number or a range"},
        Bad{"1-2-3", "--vlan: \"2-3\" is not a number"},
        Bad{"0", "--vlan: 0 is out of range 1-4094"},
        Bad{"4095", "--vlan: 4095 is out of range 1-4094"},
        Bad{"99999999999", "--vlan: 99999999999 is out of range 1-4094"},
        Bad{"9-3", "--vlan: range 9-3 runs backwards"}, Bad{"1-9", "--vlan: more than 8 values"},
        Bad{"1-4094", "--vlan: more than 8 values"}));

TEST(NumberList, FullUnsignedRangeIsBoundedByTheCount) {
  // This range spans 4294967296 values, a count that itself wraps to 0 in 32 bits, and it must
  // still be refused for exceeding 16.
  EXPECT_THROW(parse_number_list("0-4294967295", 0, UINT32_MAX, 16, "--ifindex"), acfgctl::Failure);
  // The last value is UINT32_MAX, where a 32-bit counter that steps past the end of the range
  // would wrap to 0 and never stop.
  EXPECT_EQ(parse_number_list("4294967294-4294967295", 0, UINT32_MAX, 16, "--ifindex"),
            (std::vector<uint32_t>{4294967294u, 4294967295u}));
}

}  // namespace
