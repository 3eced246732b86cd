// Interfaces as operators give them on the command line: by name, by index, or both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"
#include "interface_name.h"
#include "platform/cli_ifname.h"

namespace {

using acfgctl::parse_interface_list;

TEST(InterfaceList, TakesNamesNumbersAndRangesInOrderWithoutRepeats) {
  struct Case {
    const char *text;
    std::vector<uint32_t> ifindexes;
  };
  // The table relies on this index being 0x10001002 and on neighbouring ports having consecutive
  // indexes: 0x10001002-0x10001004 yields eth12 to eth12 + 2, and the Ethernet1/3 after it is
  // eth12 + 1 again, so it adds nothing.
  const uint32_t eth12 = ifindex_ethernet(1, 2);
  const Case cases[] = {
      {"Ethernet1/2", {eth12}},
      {"port-channel5,Vlan10", {ifindex_port_channel(5), ifindex_vlan(10)}},
      {"Ethernet1/2,0x10001002", {eth12}},  // one interface, by name and by index
      {"0x10001002-0x10001004,Ethernet1/3", {eth12, eth12 + 1, eth12 + 2}},
      {"7,ifindex-0x00000007", {7}},
      {"mgmt0,loopback0,Ethernet101/1/7",
       {ifindex_mgmt(0), ifindex_loopback(0), ifindex_satellite(101, 1, 7)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_interface_list(c.text, "--ifindex"), c.ifindexes);
  }
}

TEST(InterfaceList, RefusesWhatNamesNoInterfaceAndSaysWhy) {
  // Ends the messages for items that do not begin with a digit. Those quote the failing item
  // alone, "vlan11" out of "Vlan10,vlan11", whereas an empty item has nothing to quote and the
  // whole list is shown.
  const std::string names =
      "is neither a number nor a name such as Ethernet1/2, Ethernet101/1/7, port-channel5, "
      "Vlan10, loopback0, mgmt0";
  struct Case {
    const char *text;
    std::string message;
  };
  const Case cases[] = {
      {"Ethernet1/0", "--ifindex: \"Ethernet1/0\" " + names},
      {"Vlan10,vlan11", "--ifindex: \"vlan11\" " + names},
      {"port-channel0", "--ifindex: \"port-channel0\" " + names},
      {"Ethernet1/1-4", "--ifindex: \"Ethernet1/1-4\" " + names},
      {"Vlan10,", "--ifindex: empty item in \"Vlan10,\""},
      {"12x", "--ifindex: \"12x\" is not a number"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_interface_list(c.text, "--ifindex");
      // Reached when the parser returns instead of throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const acfgctl::Failure &failure) {
      EXPECT_EQ(failure.exit, acfgctl::Exit::usage);
      EXPECT_EQ(failure.what(), c.message);
    }
  }
}

}  // namespace
