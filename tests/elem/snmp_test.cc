// SNMP trap and group sections: texts and rendered command trees kept once as keys.
#include <gtest/gtest.h>

#include <string>

#include "acfg/snmp.h"
#include "render/render_support.h"

namespace {

using acfg_test::RenderTest;
using acfg_test::traced;

using SnmpTest = RenderTest;

// The text is copied by its stored length, so a NUL inside it would show up in the comparison
// instead of ending it early. A missing key gives "(none)".
std::string lines_of(acfg_elem_info *e, const std::string &key) {
  auto *info = static_cast<acfg_key_info *>(g_hash_table_lookup(e->key_table, key.c_str()));
  return info != nullptr ? std::string(info->lines->str, info->lines->len) : "(none)";
}

// A missing key gives the largest 32-bit value, because 0 is the id the tests expect of a key that
// is present.
uint32_t id_of(acfg_elem_info *e, const std::string &key) {
  auto *info = static_cast<acfg_key_info *>(g_hash_table_lookup(e->key_table, key.c_str()));
  return info != nullptr ? info->id : ~0u;
}

// The whole text serves as key and as content, so the three-line host text is one key. The first
// two texts are equal, and three additions therefore leave two keys.
TEST_F(SnmpTest, TrapTextsAreKeptOnceEach) {
  const std::string texts[] = {"snmp-server enable traps link\n", "snmp-server enable traps link\n",
                               "snmp-server host 10.0.0.1 traps\n  version 2c\n  port 162\n"};
  for (const std::string &text : texts)
    EXPECT_EQ(acfg_snmp_trap_config_str_add(hdl_, text.c_str()), ACFG_OK);
  // No test code adds element (26, 2): the first trap text creates it with argument 4, and later
  // ones find it again.
  acfg_elem_info *trap = elem(26, 2);
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(trap->elem_arg, 4u);
  EXPECT_EQ(g_hash_table_size(trap->key_table), 2u);
  for (const std::string &text : texts) {
    EXPECT_EQ(lines_of(trap, text), text);
    EXPECT_EQ(id_of(trap, text), 0u);
  }
  EXPECT_EQ(hdl_->elems->next->elem_id, 1u);  // created once, at the head
  EXPECT_EQ(hdl_->elems->next->next, nullptr);
  EXPECT_EQ(hdl_->uuid, 5u);
  EXPECT_TRUE(traced("ACFG:(acfg_elem_snmp_trap_config_add_indent) snmp trap:" + texts[0]));
}

// A new handle has the default uuid 0, and the trap addition sets it to 26. The group addition for
// uuid 40 comes second and must not replace a default that is already set.
TEST(SnmpDefaultUuid, ZeroBecomesTheTrapComponent) {
  acfg_service_info *hdl = nullptr;
  acfg_hdl_init(&hdl);
  ASSERT_NE(hdl, nullptr);
  EXPECT_EQ(acfg_snmp_trap_config_str_add(hdl, "x\n"), ACFG_OK);
  EXPECT_EQ(hdl->uuid, 26u);
  acfg_tlv_hdl *slot = acfg_tlv_hdl_init();
  acfg_test::add_commands(slot, {{0, "group g"}});
  EXPECT_EQ(acfg_elem_group_config_tlv_add(hdl, 40, 3, 0, &slot), ACFG_OK);
  EXPECT_EQ(hdl->uuid, 26u);
  // The handle is read from slot again here, since the addition took its address and leaves a
  // fresh handle in it.
  acfg_tlv_hdl_delete(slot);
  acfg_service_info_cleanup(hdl);
}

// The element is created under the uuid, id and argument given by the caller, while the handle's
// default uuid stays 7.
TEST_F(SnmpTest, GroupTextGoesToTheCallersElement) {
  acfg_srv_default_uuid_set(hdl_, 7);
  ASSERT_EQ(acfg_elem_group_config_str_add(hdl_, 40, 3, 9, "group a\n"), ACFG_OK);
  EXPECT_EQ(lines_of(elem(40, 3), "group a\n"), "group a\n");
  EXPECT_EQ(elem(40, 3)->elem_arg, 9u);
  EXPECT_EQ(hdl_->uuid, 7u);
  EXPECT_TRUE(traced("ACFG:(acfg_elem_group_config_str_add) str:group a\n"));
  EXPECT_EQ(acfg_elem_group_config_str_add(hdl_, 40, 3, 9, nullptr), ACFG_E_INVALID);
}

// A rendered tree is stored under its own text, as the plain texts are. Rendering happens on the
// target element, so rxh is set on (40, 9) and stays null on (5, 1). The slot ends up with a
// handle that holds nothing beyond the message header.
TEST_F(SnmpTest, RenderedTreeBecomesOneKeyAndTheSlotAFreshHandle) {
  acfg_srv_default_uuid_set(hdl_, 7);
  const std::string text = add_tree("snmp");
  ASSERT_EQ(acfg_elem_group_config_tlv_add(hdl_, 40, 9, 1, &slot_), ACFG_OK);
  acfg_elem_info *group = elem(40, 9);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(lines_of(group, text), text);
  EXPECT_NE(group->rxh, nullptr);  // rendered there
  EXPECT_EQ(elem(5, 1)->rxh, nullptr);
  EXPECT_EQ(hdl_->uuid, 7u);
  EXPECT_EQ(acfg_test::tx_size(slot_), CLI_MSG_HDR_LEN);
  EXPECT_EQ(acfg_test::spy.option, 0u);

  // A second tree goes into the handle that the first call left in the slot, which shows that it
  // can be used without another init.
  add_tree("trap");
  ASSERT_EQ(acfg_snmp_trap_config_tlv_add(hdl_, &slot_), ACFG_OK);
  EXPECT_EQ(g_hash_table_size(elem(26, 2)->key_table), 1u);
  EXPECT_EQ(elem(26, 2)->elem_arg, 4u);
}

// The null handle is refused before the target element is looked up or made, so a failed call
// leaves no empty element in the tree.
TEST_F(SnmpTest, NullHandleCreatesNothing) {
  acfg_tlv_hdl *none = nullptr;
  EXPECT_EQ(acfg_snmp_trap_config_tlv_add(hdl_, &none), ACFG_E_NO_HANDLE);
  EXPECT_EQ(acfg_elem_group_config_tlv_add(hdl_, 40, 9, 1, &none), ACFG_E_NO_HANDLE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(elem(26, 2), nullptr);
  EXPECT_EQ(elem(40, 9), nullptr);
  EXPECT_TRUE(traced("ACFG-ERROR: NULL rxh\n"));
  EXPECT_EQ(cli_tlv_vars.active, 1u);
}

// One good tree leaves one key, then two attempts fail in different ways: an allocation fails, and
// the renderer produces no text. Neither may add a key, and the slot must still end with an empty
// handle.
TEST_F(SnmpTest, NothingRenderedAddsNoKey) {
  add_tree("first");
  ASSERT_EQ(acfg_snmp_trap_config_tlv_add(hdl_, &slot_), ACFG_OK);
  add_tree("second");
  // Armed after the tree is built and disarmed before the next one, so that the failure hits the
  // call under test and not the setup.
  failalloc::arm(1, failalloc::Mode::kOnce);
  EXPECT_EQ(acfg_snmp_trap_config_tlv_add(hdl_, &slot_), ACFG_E_NOMEM);
  failalloc::disarm();
  add_tree("third");
  acfg_test::spy.leave_null = true;
  EXPECT_EQ(acfg_snmp_trap_config_tlv_add(hdl_, &slot_), ACFG_E_BAD_MESSAGE);
  EXPECT_EQ(g_hash_table_size(elem(26, 2)->key_table), 1u);
  EXPECT_EQ(acfg_test::tx_size(slot_), CLI_MSG_HDR_LEN);
}

}  // namespace
