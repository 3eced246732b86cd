// Text kept per interface in an element's id_table.
#include <gtest/gtest.h>

#include <string>

#include "elem/elem_fixture.h"
#include "platform/cli_ifname.h"

namespace {

using acfg_test::traces;

// Adds text to interfaces of element (5, 3) and reads it back from the element's id_table through
// entry(). Accepted text sets id_kind to ACFG_ID_TEXT, raises the per-interface flag and clears
// is_tlv, while refused calls must leave these fields alone. The calls pass only element id 3, so
// they rely on the tree's default uuid being 5.
class IfindexTextTest : public acfg_test::OneElemTest {
 protected:
  const GString *entry(uint32_t ifindex) {
    return static_cast<const GString *>(g_hash_table_lookup(e()->id_table, &ifindex));
  }
};

TEST_F(IfindexTextTest, TextGathersPerInterfaceAndMarksTheElement) {
  const uint32_t eth = ifindex_ethernet(3, 12), vlan = ifindex_vlan(10);
  // Set beforehand so that the change to 0 can be seen.
  e()->is_tlv = 1;
  ASSERT_EQ(acfg_elem_ifindex_str_add(hdl_, 3, eth, "a\n"), ACFG_OK);
  ASSERT_EQ(acfg_elem_ifindex_str_add(hdl_, 3, eth, "b\n"), ACFG_OK);
  ASSERT_EQ(acfg_elem_ifindex_str_add_indent(hdl_, 3, vlan, "c\n", 0), ACFG_OK);
  ASSERT_NE(entry(eth), nullptr);
  EXPECT_STREQ(entry(eth)->str, "  a\n  b\n");
  ASSERT_NE(entry(vlan), nullptr);
  EXPECT_STREQ(entry(vlan)->str, "c\n");
  EXPECT_EQ(g_hash_table_size(e()->id_table), 2u);
  EXPECT_EQ(e()->flags, ACFG_ELEM_FLAG_PER_INTF);
  EXPECT_EQ(e()->is_tlv, 0u);
  EXPECT_EQ(e()->id_kind, ACFG_ID_TEXT);
  // The traces carry the text as given, before indenting, and the index in hex: port 12 ends in c
  // and VLAN 10 in a.
  EXPECT_EQ(traces(),
            (std::vector<std::string>{"ACFG: Added(a\n) to Ifindex:1000300c for Elem:3",
                                      "ACFG: Added(b\n) to Ifindex:1000300c for Elem:3",
                                      "ACFG: Added(c\n) to Ifindex:3000000a for Elem:3"}));
}

TEST_F(IfindexTextTest, EmptyTextCreatesTheEntryWithoutBlanks) {
  // Level 3 would put six blanks before a text; an empty one gets none, yet still creates the
  // entry and flags the element.
  ASSERT_EQ(acfg_elem_ifindex_str_add_indent(hdl_, 3, 9, "", 3), ACFG_OK);
  ASSERT_NE(entry(9), nullptr);
  EXPECT_EQ(entry(9)->len, 0u);
  EXPECT_EQ(e()->flags, ACFG_ELEM_FLAG_PER_INTF);
}

TEST_F(IfindexTextTest, LevelsAreCapped) {
  // At two blanks a level, 200 levels would give 400; the cap is 254 blanks, or 127 levels.
  ASSERT_EQ(acfg_elem_ifindex_str_add_indent(hdl_, 3, 9, "x", 200), ACFG_OK);
  EXPECT_EQ(std::string(entry(9)->str), std::string(254, ' ') + "x");
}

TEST_F(IfindexTextTest, ElementHoldingMessagesRefusesText) {
  // Puts the element in the message state by hand. The refusal must come before an entry is made
  // or is_tlv is cleared.
  e()->id_kind = ACFG_ID_MSG;
  e()->is_tlv = 1;
  EXPECT_EQ(acfg_elem_ifindex_str_add(hdl_, 3, 9, "x"), ACFG_E_KIND);
  EXPECT_EQ(g_hash_table_size(e()->id_table), 0u);
  EXPECT_EQ(e()->is_tlv, 1u);
  EXPECT_EQ(e()->flags, 0u);
  EXPECT_EQ(e()->id_kind, ACFG_ID_MSG);
  EXPECT_EQ(traces(),
            (std::vector<std::string>{"ACFG: Elem:3 holds command messages per interface, text for "
                                      "Ifindex:9 refused"}));
}

TEST_F(IfindexTextTest, MissingElementOrNullTextChangesNothing) {
  EXPECT_EQ(acfg_elem_ifindex_str_add(hdl_, 4, 9, "x"), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_ifindex_str_add(hdl_, 3, 9, nullptr), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_ifindex_str_add(nullptr, 3, 9, "x"), ACFG_E_INVALID);
  EXPECT_EQ(g_hash_table_size(e()->id_table), 0u);
  EXPECT_EQ(e()->flags, 0u);
  EXPECT_EQ(e()->id_kind, ACFG_ID_EMPTY);
  EXPECT_EQ(traces().size(), 0u);
}

}  // namespace
