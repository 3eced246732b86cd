// From the library's decoded records to acfgctl's model.
#include <gtest/gtest.h>

#include "adapter.h"

namespace {

// Two elements as a service sends them, newest first: (5, 2), which depends on (5, 1) and
// then on interface 40, and (5, 1) with a saved message and interfaces of every kind.
TEST(FromDecoded, CopiesEveryFieldInTheOrderTheServiceCreatedThem) {
  const acfg_rsp_dep deps[] = {{223, 40, 0}, {5, 1, 1}};  // newest first
  const uint8_t message[] = {0xCD, 0xAB, 0x01};
  const uint8_t saved[] = {0x01, 0x02};
  // Each kind of interface record has to arrive differently: text alone, message bytes, or
  // neither. The lengths count bytes without the terminating null, such as 11 for "  mtu 9216\n".
  const acfg_rsp_intf intfs[] = {{7, ACFG_RSP_INTF_TEXT, "  mtu 9216\n", 11},
                                 {8, ACFG_RSP_INTF_MSG, message, 3},
                                 {9, ACFG_RSP_INTF_NONE, nullptr, 0}};
  const acfg_rsp_keystr keystrs[] = {{"vlan 10\n", 8, "  name ten\n", 11}};
  const acfg_rsp_key keys[] = {{"vlan 10\n", 8, 10, "", 0}};
  const acfg_rsp_elem elems[] = {
      {5, 2, 4, 0x8, 0, deps, 2, "! second\n", 9, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0},
      {5, 1, 0, 0x4, 1, nullptr, 0, "", 0, saved, 2, intfs, 3, keystrs, 1, keys, 1}};
  const acfg_rsp_decoded decoded = {7, elems, 2};

  // The decoded answer holds a status and elements but no SAP, so the caller supplies it; it is
  // then set on the response and on its elements.
  acfgctl::Response r = acfgctl::from_decoded(decoded, 2001);

  EXPECT_EQ(r.sap, 2001u);
  EXPECT_EQ(r.status, 7u);
  ASSERT_EQ(r.elements.size(), 2u);
  const acfgctl::Element &first = r.elements[0], &second = r.elements[1];
  EXPECT_EQ(first.ref, (acfgctl::ElementRef{5, 1}));
  EXPECT_EQ(first.sap, 2001u);
  EXPECT_EQ(first.flags, 0x4u);
  EXPECT_EQ(first.is_tlv, 1u);
  EXPECT_EQ(first.text, "");
  EXPECT_EQ(first.message, (std::vector<uint8_t>{0x01, 0x02}));
  // Interfaces keep the order they were sent in, 7, 8, 9, unlike elements and dependencies, which
  // are reversed.
  ASSERT_EQ(first.interfaces.size(), 3u);
  EXPECT_EQ(first.interfaces[0].text, "  mtu 9216\n");
  EXPECT_FALSE(first.interfaces[0].message);
  EXPECT_EQ(first.interfaces[1].message, (std::vector<uint8_t>{0xCD, 0xAB, 0x01}));
  // The message is present but empty, which differs from the text interface above, where it is
  // absent.
  EXPECT_EQ(first.interfaces[2].message, std::vector<uint8_t>());  // no valid message
  ASSERT_EQ(first.keys.size(), 1u);
  EXPECT_EQ(first.keys[0].line, "vlan 10\n");
  EXPECT_EQ(first.keys[0].id, 10u);
  ASSERT_EQ(first.key_strings.size(), 1u);
  EXPECT_EQ(first.key_strings[0].text, "  name ten\n");

  EXPECT_EQ(second.ref, (acfgctl::ElementRef{5, 2}));
  EXPECT_EQ(second.elem_arg, 4u);
  EXPECT_EQ(second.text, "! second\n");
  // With is_tlv 0 and no saved bytes the message is absent, not empty.
  EXPECT_FALSE(second.message);
  ASSERT_EQ(second.deps.size(), 2u);
  EXPECT_EQ(second.deps[0].target, (acfgctl::ElementRef{5, 1}));
  // The conditional mark has to move with its target when the order is reversed: 5:1 was sent last
  // with 1 and now comes first.
  EXPECT_TRUE(second.deps[0].conditional);
  EXPECT_EQ(second.deps[1].target, (acfgctl::ElementRef{223, 40}));
  EXPECT_FALSE(second.deps[1].conditional);
}

TEST(FromDecoded, EmptyAnswerHasNoElements) {
  // A null element pointer is valid here because the count is 0.
  const acfg_rsp_decoded decoded = {0, nullptr, 0};
  acfgctl::Response r = acfgctl::from_decoded(decoded, 9);
  EXPECT_TRUE(r.elements.empty());
  EXPECT_EQ(r.sap, 9u);
}

}  // namespace
