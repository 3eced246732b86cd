// Interface names of the command-line library stand-in.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/cli_ifname.h"

namespace {

// Checks that ifindex_to_name and ifindex_from_name undo each other and that the encoders return 0
// for fields out of range. A word that is no valid interface gets a hexadecimal fallback name,
// which reads back as the same word. Each index has one accepted spelling, and a refused name
// leaves the caller's index as it was.
std::string name_of(uint32_t ifindex) {
  char buffer[IFNAME_MAX];
  const int n = ifindex_to_name(buffer, sizeof buffer, ifindex);
  // ifindex_to_name returns the length of the whole name even when it had to cut it, so equality
  // with strlen shows that IFNAME_MAX was enough.
  EXPECT_EQ(static_cast<size_t>(n), std::strlen(buffer)) << "cut at " << sizeof buffer;
  return buffer;
}

// Each name read back gives its index, so the names and the indexes map one to one.
uint32_t index_of(const char *name) {
  // No case expects this value, so a call that reports success without storing an index is
  // noticed.
  uint32_t ifindex = 0xDEADBEEFu;
  EXPECT_EQ(ifindex_from_name(name, &ifindex), 0) << name;
  return ifindex;
}

TEST(IfindexName, NamesEveryTypeAndReadsTheNameBack) {
  struct Case {
    uint32_t ifindex;
    const char *name;
  };
  const Case cases[] = {
      {0x1000300Cu, "Ethernet3/12"},
      {ifindex_ethernet(1, 1), "Ethernet1/1"},
      {ifindex_ethernet(255, 4095), "Ethernet255/4095"},
      {0x16501007u, "Ethernet101/1/7"},
      {ifindex_satellite(199, 255, 4095), "Ethernet199/255/4095"},
      {0x20000014u, "port-channel20"},
      {ifindex_port_channel(4096), "port-channel4096"},
      {0x30000064u, "Vlan100"},
      {ifindex_vlan(4095), "Vlan4095"},
      {ifindex_loopback(0), "loopback0"},
      {ifindex_loopback(1023), "loopback1023"},
      {ifindex_mgmt(0), "mgmt0"},
      {0x60000001u, "vfc1"},
      {ifindex_vfc(8192), "vfc8192"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(name_of(c.ifindex), c.name);
    EXPECT_EQ(index_of(c.name), c.ifindex);
  }
}

TEST(IfindexToName, UnknownIndexesGetTheFallbackName) {
  const uint32_t unknown[] = {
      0,           0xFFFFFFFFu, 0x70000001u,  // no such type
      0x10000001u,                            // Ethernet slot 0
      0x10001000u,                            // Ethernet port 0
      0x16401001u, 0x1C801001u,               // satellites 100 and 200
      0x20000000u, 0x20001001u,               // port-channel 0 and 4097
      0x30000000u, 0x30001000u,               // Vlan 0 and 4096
      0x40000400u, 0x50000001u,               // loopback1024, mgmt1
      0x60000000u, 0x60002001u,               // vfc0 and vfc8193
  };
  for (uint32_t ifindex : unknown) {
    char expected[IFNAME_MAX];
    std::snprintf(expected, sizeof expected, "ifindex-0x%08x", ifindex);
    EXPECT_EQ(name_of(ifindex), expected);
    EXPECT_EQ(index_of(expected), ifindex);
  }
}

TEST(IfindexFromName, RefusesWhatNoIndexIsNamed) {
  const char *refused[] = {
      "",
      "Ethernet",
      "Ethernet1",
      "Ethernet1/",
      "Ethernet1/2/",
      "Ethernet/1/2",
      "Ethernet1//2",
      "Ethernet1/2/3/4",
      "ethernet1/2",
      "Eth1/2",
      "Ethernet 1/2",
      "Ethernet1/2 ",
      " Ethernet1/2",
      "Ethernet+1/2",
      "Ethernet01/2",
      "Ethernet1/02",
      "Ethernet1/2x",
      "Ethernet0/1",
      "Ethernet1/0",
      "Ethernet256/1",
      "Ethernet1/4096",
      "Ethernet4294967297/1",  // wraps to 1 in 32 bits
      "Ethernet0/1/1",
      "Ethernet100/1/1",
      "Ethernet200/1/1",
      "Ethernet101/0/1",
      "Ethernet101/256/1",
      "Ethernet101/1/4096",
      "port-channel0",
      "port-channel4097",
      "port-channel",
      "port-channel-1",
      "Vlan0",
      "Vlan4096",
      "Vlan010",
      "vlan10",
      "Vlan10a",
      "loopback1024",
      "mgmt1",
      "mgmt",
      "mgmt00",
      "ifindex-0x1000300c",  // that is Ethernet3/12
      "ifindex-0x0000000",
      "ifindex-0x000000000",
      "ifindex-0x7000000A",
      "ifindex-0x",
      "ifindex-7000000a",
      "vfc0",
      "vfc8193",
      "VFC1",
  };
  for (const char *name : refused) {
    SCOPED_TRACE(name);
    uint32_t ifindex = 7;
    errno = 0;
    EXPECT_EQ(ifindex_from_name(name, &ifindex), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(ifindex, 7u);
  }
  uint32_t ifindex = 7;
  EXPECT_EQ(ifindex_from_name(nullptr, &ifindex), -1);
  EXPECT_EQ(ifindex_from_name("Vlan10", nullptr), -1);
  EXPECT_EQ(ifindex, 7u);
}

// Whatever a word holds, its name reads back as that word: words at random, and indexes
// of every type with fields in and just out of their ranges.
TEST(IfindexName, EveryNameReadsBackAsItsIndex) {
  uint32_t w = 1;
  for (int i = 0; i < 30000; ++i) {
    // Unsigned arithmetic wraps at 32 bits, so the sequence from seed 1 is the same in each run
    // and a failure can be repeated.
    w = w * 1664525u + 1013904223u;
    // Slot covers 0 to 255 and port 0 to 4095. A zero in either makes the encoder return 0, which
    // is then tested under its fallback name.
    const uint32_t slot = w >> 8 & 0xFF, port = w >> 16 & 0xFFF;
    const uint32_t candidates[] = {
        w,
        ifindex_ethernet(slot, port),
        ifindex_satellite(100 + (w & 0x7F), slot, port),
        ifindex_port_channel(w & 0x1FFF),
        ifindex_vlan(w & 0x1FFF),
        ifindex_loopback(w & 0x7FF),
    };
    // Each kind gets 5000 of the 30000 rounds. The masks reach past the valid ranges: satellites
    // run from 100 to 227 where 101 to 199 are valid, and loopbacks to 2047 where 1023 is the
    // last.
    const uint32_t ifindex = candidates[i % 6];
    char name[IFNAME_MAX];
    ifindex_to_name(name, sizeof name, ifindex);
    uint32_t back = 0;
    ASSERT_EQ(ifindex_from_name(name, &back), 0) << name;
    ASSERT_EQ(back, ifindex) << name;
  }
}

TEST(IfindexEncoders, RefuseFieldsOutOfRange) {
  EXPECT_EQ(ifindex_ethernet(0, 1), 0u);
  EXPECT_EQ(ifindex_ethernet(1, 4096), 0u);
  EXPECT_EQ(ifindex_satellite(0, 1, 1), 0u);
  EXPECT_EQ(ifindex_satellite(100, 1, 1), 0u);
  EXPECT_EQ(ifindex_satellite(200, 1, 1), 0u);
  EXPECT_EQ(ifindex_satellite(150, 256, 1), 0u);
  EXPECT_EQ(ifindex_port_channel(0), 0u);
  EXPECT_EQ(ifindex_vlan(4096), 0u);
  EXPECT_EQ(ifindex_loopback(1024), 0u);
  EXPECT_EQ(ifindex_mgmt(1), 0u);
  EXPECT_EQ(ifindex_vfc(0), 0u);
  EXPECT_EQ(ifindex_vfc(8193), 0u);
}

// The types of the table, in its order, each the start of its interfaces' names.
TEST(IfindexTypeName, NamesEachTypeOfTheTable) {
  const char *names[] = {"Ethernet", "port-channel", "Vlan", "loopback", "mgmt", "vfc"};
  const uint32_t first[] = {ifindex_ethernet(1, 1), ifindex_port_channel(1), ifindex_vlan(1),
                            ifindex_loopback(0),    ifindex_mgmt(0),         ifindex_vfc(1)};
  for (uint32_t n = 0; n < std::size(names); ++n) {
    ASSERT_NE(ifindex_type_name(n), nullptr) << n;
    EXPECT_STREQ(ifindex_type_name(n), names[n]);
    EXPECT_TRUE(name_of(first[n]).starts_with(names[n])) << n;
  }
  EXPECT_EQ(ifindex_type_name(std::size(names)), nullptr);
  EXPECT_EQ(ifindex_type_name(UINT32_MAX), nullptr);
}

TEST(IfindexToName, NeverWritesPastSizeAndAlwaysTerminates) {
  const uint32_t ifindex = ifindex_satellite(101, 1, 7);  // "Ethernet101/1/7", 15 characters
  // Size 1 has room for the terminator alone, 15 loses the last character, and 16 is the first
  // that holds the whole name.
  for (uint32_t size : {1u, 2u, 8u, 15u, 16u}) {
    SCOPED_TRACE(size);
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(ifindex_to_name(buffer, size, ifindex), 15);
    EXPECT_EQ(std::string(buffer), std::string("Ethernet101/1/7").substr(0, size - 1));
    for (size_t i = size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << i;
  }
  char untouched = '#';
  // With size 0 not even the terminator may be written, yet the full length is still returned.
  EXPECT_EQ(ifindex_to_name(&untouched, 0, ifindex), 15);
  EXPECT_EQ(untouched, '#');
  EXPECT_EQ(ifindex_to_name(nullptr, 127, ifindex), 15);
}

}  // namespace
