// Interfaces as operators give them on the command line: by name, by index, or both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"
#include "interface_name.h"
#include "platform/cli_ifname.h"

namespace {

using acfgctl::parse_interface_list;

TEST(InterfaceList, TakesNamesAsTypedNumbersAndRangesInOrderWithoutRepeats) {
  struct Case {
    const char *text;
    std::vector<uint32_t> ifindexes;
  };
  const uint32_t eth12 = ifindex_ethernet(1, 2);
  const Case cases[] = {
      {"Ethernet1/2", {eth12}},
      {"port-channel5,Vlan10", {ifindex_port_channel(5), ifindex_vlan(10)}},
      {"Ethernet1/2,0x10001002", {eth12}},  // one interface, by name and by index
      {"0x10001002-0x10001004,Ethernet1/3", {eth12, eth12 + 1, eth12 + 2}},
      {"7,ifindex-0x00000007", {7}},
      {"mgmt0,loopback0,Ethernet101/1/7",
       {ifindex_mgmt(0), ifindex_loopback(0), ifindex_satellite(101, 1, 7)}},
      // As operators type them: any case, types abbreviated, blanks, leading zeros.
      {"ethernet1/2,ETH1/3,e1/4,Eth 1/5", {eth12, eth12 + 1, eth12 + 2, eth12 + 3}},
      {"Po5,PORT-CH6,lo0,MGMT0,vl10,Vf3",
       {ifindex_port_channel(5), ifindex_port_channel(6), ifindex_loopback(0), ifindex_mgmt(0),
        ifindex_vlan(10), ifindex_vfc(3)}},
      {"Eth01/002", {eth12}},
      // Ranges of the last number, and lists that continue the type before.
      {"Ethernet1/1-4",
       {ifindex_ethernet(1, 1), eth12, ifindex_ethernet(1, 3), ifindex_ethernet(1, 4)}},
      {"eth1/3 - 1/4", {ifindex_ethernet(1, 3), ifindex_ethernet(1, 4)}},
      {"Ethernet1/1,1/3", {ifindex_ethernet(1, 1), ifindex_ethernet(1, 3)}},
      {"Vlan10,20,30-31,Po1,2",
       {ifindex_vlan(10), ifindex_vlan(20), ifindex_vlan(30), ifindex_vlan(31),
        ifindex_port_channel(1), ifindex_port_channel(2)}},
      {"Ethernet101/1/7-8", {ifindex_satellite(101, 1, 7), ifindex_satellite(101, 1, 8)}},
      {"Vlan10,0x20", {ifindex_vlan(10), 0x20}},  // hexadecimal is always an index
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_interface_list(c.text, "--ifindex"), c.ifindexes);
  }
}

TEST(InterfaceList, RefusesWhatNamesNoInterfaceAndSaysWhy) {
  const std::string names =
      "is neither a number nor a name such as Ethernet1/2, eth1/1-4, Ethernet101/1/7, Po5, "
      "Vlan10,20, lo0, mgmt0";
  struct Case {
    const char *text;
    std::string message;
  };
  const Case cases[] = {
      {"Ethernet1/0", "--ifindex: \"Ethernet1/0\" " + names},
      {"Vlan10,vlam11", "--ifindex: \"vlam11\" " + names},
      {"port-channel0", "--ifindex: \"port-channel0\" " + names},
      {"Eth", "--ifindex: \"Eth\" " + names},
      {"Eth1/x", "--ifindex: \"Eth1/x\" " + names},
      {"Eth1/1-2/4", "--ifindex: \"Eth1/1-2/4\" " + names},  // the range crosses a slot
      {"1/3", "--ifindex: \"1/3\" is not a number"},         // no type before it
      {"v10", "--ifindex: \"v10\" is ambiguous: Vlan or vfc"},
      {"Eth1/4-2", "--ifindex: range Eth1/4-2 runs backwards"},
      {"Eth1/4094-4097", "--ifindex: \"Eth1/4094-4097\": Ethernet1/4096 names no interface"},
      {"Vlan10,", "--ifindex: empty item in \"Vlan10,\""},
      {"12x", "--ifindex: \"12x\" is not a number"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_interface_list(c.text, "--ifindex");
      ADD_FAILURE() << "accepted";
    } catch (const acfgctl::Failure &failure) {
      EXPECT_EQ(failure.exit, acfgctl::Exit::usage);
      EXPECT_EQ(failure.what(), c.message);
    }
  }
}

// A type word is read against the table the command-line library gives: the type it
// spells whole wins over those it begins, and one it begins with others is refused.
TEST(InterfaceList, AWordThatBeginsSeveralTypesIsRefusedNamingThem) {
  const std::vector<std::string_view> types = {"port", "port-channel", "pseudowire", "Vlan"};
  EXPECT_EQ(acfgctl::interface_types().front(), "Ethernet");
  try {
    parse_interface_list("p1", "--ifindex", types);
    ADD_FAILURE() << "accepted";
  } catch (const acfgctl::Failure &failure) {
    EXPECT_STREQ(failure.what(),
                 "--ifindex: \"p1\" is ambiguous: port, port-channel or pseudowire");
  }
  EXPECT_EQ(parse_interface_list("PORT-C5", "--ifindex", types),
            std::vector<uint32_t>{ifindex_port_channel(5)});
}

}  // namespace
