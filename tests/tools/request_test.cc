// Requests that acfgctl builds, read back through the library's request accessors as the
// service's generator reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "acfg/request.h"
#include "platform/msg.h"
#include "platform/vsan.h"
#include "request.h"

namespace {

using Message = std::unique_ptr<msg_t, decltype(&msg_free)>;

// The returned pointer releases the message with msg_free on every way out of a test, a failed
// ASSERT included.
Message as_received(const std::vector<uint8_t> &payload) {
  return Message(
      msg_create(ACFG_OPC_REQUEST, 77, payload.data(), static_cast<uint32_t>(payload.size())),
      msg_free);
}

// This is a view into the payload, not a copy: it holds only while the vector lives and is not
// resized, and the vector must be at least as long as the fixed part.
const acfg_req_payload &fields(const std::vector<uint8_t> &payload) {
  return *reinterpret_cast<const acfg_req_payload *>(payload.data());
}

// The lowest VLAN of each byte is its highest bit: VLAN 10 is in byte 1 under mask 0x20, and 4094
// in byte 511 under 0x02.
bool vlan_bit(const acfg_vlan_bmp &bmp, uint32_t vlan) {
  return bmp.bits[vlan / 8] & (0x80u >> (vlan % 8));
}

// Nearly every filter gets a value of its own, so a value written to the wrong field shows up in
// the checks.
TEST(BuildRequest, EveryFilterReachesTheGenerator) {
  acfgctl::Filters f;
  f.cfg_type = 2;
  f.vlans = {10, 4094};
  f.vsans = {3};
  f.ifindexes = {0x1000300C, 5};
  f.excluded_saps = {40, 50};
  f.display_type = 6;
  f.display_subtype = 7;
  f.properties = 0x10;
  f.filter_mode = 3;
  f.comp_id = 435;
  f.exclude_provisioning = true;
  f.profile = "gold";
  f.prefix_list = "edge";
  f.startup_dir = "/bootflash/cfg";
  f.cmdline = "show running-config";
  f.vty = "pts/3";
  std::vector<uint8_t> payload = acfgctl::build_request(f, 77, 2001);
  // The size is asserted before anything reads the payload through a pointer.
  ASSERT_EQ(payload.size(), ACFG_REQ_FIXED_SIZE + 8);
  Message msg = as_received(payload);

  EXPECT_EQ(fields(payload).reply_sap, 77u);
  EXPECT_EQ(acfg_sap_get(msg.get()), 2001u);
  EXPECT_EQ(acfg_cfg_type_get(msg.get()), 2);
  EXPECT_EQ(acfg_cfg_display_type_get(msg.get()), 6u);
  EXPECT_EQ(acfg_cfg_display_subtype_get(msg.get()), 7u);
  EXPECT_EQ(acfg_qel_execution_filter_mode_get(msg.get()), 3u);
  EXPECT_EQ(acfg_comp_id_get(msg.get()), 435u);
  EXPECT_NE(acfg_req_is_excl_provision(msg.get()), 0);
  // Starts at 0, so the 1 below must have been written by the call.
  uint8_t set = 0;
  acfg_req_is_property_set(msg.get(), 0x10, &set);
  EXPECT_EQ(set, 1);

  EXPECT_EQ(acfg_gen_is_per_vlan(msg.get()), 1);
  acfg_vlan_bmp bmp;
  acfg_req_vlan_list_get(msg.get(), &bmp);
  EXPECT_TRUE(vlan_bit(bmp, 10) && vlan_bit(bmp, 4094));
  // VLANs 11 and 4095 share their bytes with 10 and 4094, so a wrong shift or a whole byte set
  // would be caught.
  EXPECT_FALSE(vlan_bit(bmp, 11) || vlan_bit(bmp, 4095));

  EXPECT_EQ(acfg_gen_is_per_vsan(msg.get()), 1);
  vsan_set_t vsans;
  acfg_req_vsan_list_get(msg.get(), &vsans);
  EXPECT_TRUE(vsan_set_test(&vsans, 3));
  EXPECT_FALSE(vsan_set_test(&vsans, 4));

  acfg_ifindex_list list;
  acfg_req_ifindex_list_get(msg.get(), &list);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.ifindexes[0], 0x1000300Cu);
  EXPECT_EQ(list.ifindexes[1], 5u);
  // The accessor leaves the array to its caller, who must release it with free.
  free(list.ifindexes);

  // 50 is the second entry, so the lookup has to go past the first one; 60 is in no list.
  EXPECT_EQ(acfg_is_sap_excluded(msg.get(), 50), 1);
  EXPECT_EQ(acfg_is_sap_excluded(msg.get(), 60), 0);

  // One buffer serves the three accessors in turn, so each result is checked before the next call
  // overwrites it.
  char text[200];
  EXPECT_STREQ(acfg_req_profile_name_get(msg.get(), text), "gold");
  EXPECT_STREQ(acfg_req_plist_name_get(msg.get(), text), "edge");
  EXPECT_STREQ(acfg_req_get_vtyname(msg.get(), text), "pts/3");
  EXPECT_STREQ(fields(payload).startup_dir, "/bootflash/cfg");
  EXPECT_STREQ(fields(payload).cmdline, "show running-config");
}

// With no lists the payload is the fixed part alone. The bitmap length stays 512 bytes, one bit
// for each of 4096 VLANs, and the configuration type defaults to 1.
TEST(BuildRequest, NoListsAsksForEverything) {
  std::vector<uint8_t> payload = acfgctl::build_request({}, 77, 2001);
  ASSERT_EQ(payload.size(), ACFG_REQ_FIXED_SIZE);
  Message msg = as_received(payload);
  EXPECT_EQ(acfg_cfg_type_get(msg.get()), 1);
  EXPECT_EQ(acfg_gen_is_per_vlan(msg.get()), 0);
  EXPECT_EQ(acfg_gen_is_per_vsan(msg.get()), 0);
  EXPECT_EQ(fields(payload).ifindex_count, 0);
  EXPECT_EQ(fields(payload).excl_sap_count, 0u);
  EXPECT_EQ(fields(payload).vlan_bmp_len, 512u);
}

// Both texts are longer than their fields and must still end in a NUL: 199 characters of the vty
// name fit in 200 bytes, and 127 of the profile in 128.
TEST(BuildRequest, TextsAreCutToTheirFields) {
  acfgctl::Filters f;
  f.vty = std::string(300, 'v');
  f.profile = std::string(300, 'p');
  std::vector<uint8_t> payload = acfgctl::build_request(f, 77, 2001);
  Message msg = as_received(payload);
  char text[200];
  EXPECT_EQ(std::strlen(acfg_req_get_vtyname(msg.get(), text)), 199u);
  char profile[128];
  // The explicit length keeps this read inside the buffer even if the terminator, checked next,
  // were absent.
  EXPECT_EQ(std::string(acfg_req_profile_name_get(msg.get(), profile), 127), std::string(127, 'p'));
  EXPECT_EQ(profile[127], '\0');
}

}  // namespace
