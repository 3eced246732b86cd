// The argument rules of the element and SNMP families (acfg/elem.h, acfg/snmp.h): every
// operation given a null tree, text or output, against what the family's header says.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "acfg/snmp.h"
#include "elem/elem_fixture.h"

namespace {

// Runs tables of calls against a tree holding only element (5, 3), compares each status, and
// confirms after each call that the element is still there and still empty. A Case joins the
// source text of a call, a closure that makes it and the status it should return; CALL produces
// the first two from one expression. The cases of a table run in order on the same tree, so a call
// that changed it is reported under its own text. Separate tests cover the nulls that are
// accepted.
struct Case {
  const char *call;
  std::function<uint32_t()> run;
  uint32_t status;
};

// The cases on hdl_ that name uuid 5 and id 3 address an element that exists, so their refusal
// comes from the null argument and not from a failed lookup.
class ElemArgumentsTest : public acfg_test::OneElemTest {
 protected:
  // Each case leaves the tree as it was: element (5, 3) with nothing in it, and no other.
  void expect_each(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      // All cases share the checks below, so a failure's line number would not tell which call was
      // at fault; this adds the call's text to the message.
      SCOPED_TRACE(c.call);
      EXPECT_EQ(c.run(), c.status);
      EXPECT_EQ(elem_count(), 1u);
      // The element is looked up again for each case, so no pointer from an earlier round is used
      // after a call that might have removed it.
      const acfg_elem_info *kept = e();
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->text->len, 0u);
      EXPECT_EQ(kept->deps, nullptr);
      EXPECT_EQ(kept->flags, 0u);
      EXPECT_EQ(g_hash_table_size(kept->key_table), 0u);
      EXPECT_EQ(g_hash_table_size(kept->keystr_table), 0u);
      EXPECT_EQ(g_hash_table_size(kept->id_table), 0u);
    }
  }
};

// Expands to two initializers, the expression as a string and a lambda that evaluates it, so
// {CALL(f(x)), s} fills all three fields of a Case. The lambda captures by reference: the locals
// named in the expression must live until expect_each has run it. The cast gives every closure the
// uint32_t result that Case expects.
#define CALL(expr) #expr, [&] { return static_cast<uint32_t>(expr); }

TEST_F(ElemArgumentsTest, NullTreeTextOrOutputIsInvalid) {
  acfg_elem_info *out = nullptr;
  // A record without lines. It goes unnoticed where another null already refuses the call, and is
  // itself the reason for refusal in the one case where tree, key and record are all given.
  acfg_key_info info{0, nullptr};
  acfg_service_info *const none = nullptr;
  constexpr uint32_t kInvalid = ACFG_E_INVALID;
  // Functions that take no uuid use the tree's default, so with 5 here their element id 3 means
  // the existing element.
  hdl_->uuid = 5;
  expect_each({
      {CALL(acfg_elem_info_search(none, 5, 3, &out)), kInvalid},
      {CALL(acfg_elem_info_search(hdl_, 5, 3, nullptr)), kInvalid},
      {CALL(acfg_elem_add(none, 5, 4, 0)), kInvalid},
      {CALL(acfg_elem_property_set(none, 3, 1)), kInvalid},
      {CALL(acfg_elem_dependency_add_internal(none, 5, 3, 6, 1, 1)), kInvalid},
      {CALL(acfg_elem_dependency_add(none, 3, 6, 1)), kInvalid},
      {CALL(acfg_external_elem_dependency_add(none, 5, 3, 6, 1)), kInvalid},
      {CALL(acfg_elem_intf_dependency_add(none, 3, 1)), kInvalid},
      {CALL(acfg_elem_conditional_dependency_add(none, 3, 6, 1)), kInvalid},
      {CALL(acfg_elem_str_add_indent_internal(none, 5, 3, "x", 0)), kInvalid},
      {CALL(acfg_elem_str_add_indent_internal(hdl_, 5, 3, nullptr, 0)), kInvalid},
      {CALL(acfg_elem_str_add_indent(hdl_, 3, nullptr, 1)), kInvalid},
      {CALL(acfg_external_elem_str_add_indent(none, 5, 3, "x", 0)), kInvalid},
      {CALL(acfg_elem_str_add(hdl_, 3, nullptr)), kInvalid},
      {CALL(acfg_external_elem_str_add(hdl_, 5, 3, nullptr)), kInvalid},
      {CALL(acfg_elem_rbk_str_add_indent(none, 3, "x", 0)), kInvalid},
      {CALL(acfg_elem_rbk_str_add(hdl_, 3, nullptr)), kInvalid},
      {CALL(acfg_elem_key_add_indent(none, 3, "k", &info)), kInvalid},
      {CALL(acfg_elem_key_add_indent(hdl_, 3, nullptr, &info)), kInvalid},
      {CALL(acfg_elem_key_add_indent(hdl_, 3, "k", nullptr)), kInvalid},
      {CALL(acfg_elem_key_add_indent(hdl_, 3, "k", &info)), kInvalid},  // info without lines
      {CALL(acfg_elem_key_add(none, 5, 3, "k")), kInvalid},
      {CALL(acfg_elem_key_add(hdl_, 5, 3, nullptr)), kInvalid},
      {CALL(acfg_elem_key_str_add_indent(none, 3, "k", "t", 0)), kInvalid},
      {CALL(acfg_elem_key_str_add_indent(hdl_, 3, nullptr, "t", 0)), kInvalid},
      {CALL(acfg_elem_key_str_add_indent(hdl_, 3, "k", nullptr, 0)), kInvalid},
      {CALL(acfg_elem_vlan_key_add_indent(none, 3, 10)), kInvalid},
      {CALL(acfg_elem_vlan_config_key_add_indent(none, 3, 10)), kInvalid},
      {CALL(acfg_elem_vdc_key_add_indent(none, 3, 1, "t")), kInvalid},
      {CALL(acfg_elem_ifindex_key_add_indent(none, 3, 7, "t")), kInvalid},
      {CALL(acfg_elem_vrf_key_add_indent(none, 3, "red")), kInvalid},
      {CALL(acfg_elem_vrf_key_add_indent(hdl_, 3, nullptr)), kInvalid},
      {CALL(acfg_elem_vlan_key_str_add_indent(none, 3, 10, "t", 0)), kInvalid},
      {CALL(acfg_elem_vlan_key_str_add_indent(hdl_, 3, 10, nullptr, 0)), kInvalid},
      {CALL(acfg_elem_vlan_config_key_str_add_indent(hdl_, 3, 10, nullptr, 0)), kInvalid},
      {CALL(acfg_elem_vdc_key_str_add_indent(hdl_, 3, 1, nullptr, 0)), kInvalid},
      {CALL(acfg_elem_ifindex_key_str_add_indent(hdl_, 3, 7, nullptr, 0)), kInvalid},
      {CALL(acfg_elem_vrf_key_str_add_indent(hdl_, 3, nullptr, "t", 0)), kInvalid},
      {CALL(acfg_elem_vrf_key_str_add_indent(hdl_, 3, "red", nullptr, 0)), kInvalid},
      {CALL(acfg_elem_ifindex_str_add_indent(none, 3, 7, "t", 0)), kInvalid},
      {CALL(acfg_elem_ifindex_str_add_indent(hdl_, 3, 7, nullptr, 0)), kInvalid},
      {CALL(acfg_elem_ifindex_str_add(hdl_, 3, 7, nullptr)), kInvalid},
  });
  // The search on a null tree was handed this slot and put no element in it.
  EXPECT_EQ(out, nullptr);
}

TEST_F(ElemArgumentsTest, NullsThatAreIgnored) {
  // No result is read from these two calls; the test only needs them to return. The length
  // function does report something for null, namely 0.
  acfg_hdl_init(nullptr);
  acfg_srv_default_uuid_set(nullptr, 9);
  EXPECT_EQ(acfg_get_padded_string_length(nullptr), 0u);
  expect_each({});
}

// The text of a VDC or interface key is not required: null gives the key empty lines.
TEST_F(ElemArgumentsTest, NullKeyTextIsEmptyLines) {
  hdl_->uuid = 5;
  ASSERT_EQ(acfg_elem_vdc_key_add_indent(hdl_, 3, 1, nullptr), ACFG_OK);
  // The newline is part of the stored key, so looking up "vdc 1" without it would miss the entry.
  const auto *info =
      static_cast<const acfg_key_info *>(g_hash_table_lookup(e()->key_table, "vdc 1\n"));
  ASSERT_NE(info, nullptr);
  // The record holds an empty string object and not a null pointer, so its length can be read
  // directly.
  EXPECT_EQ(info->lines->len, 0u);
}

// The SNMP family: a null tree or text is invalid, a null slot or an empty one names no
// handle; nothing is created either way.
TEST_F(ElemArgumentsTest, SnmpNullTreeTextOrSlot) {
  // The slot exists but the handle in it is null. Passing its address and passing nullptr are the
  // two ways to name no handle, and both give the same status.
  acfg_tlv_hdl *empty_slot = nullptr;
  acfg_service_info *const none = nullptr;
  // A null tree together with an empty slot gives ACFG_E_INVALID, so the tree's status wins over
  // the missing handle. The group calls name element (5, 4), which the tree lacks; the element
  // count of 1 after each shows that a refused call does not leave it behind.
  expect_each({
      {CALL(acfg_snmp_trap_config_str_add(none, "t")), ACFG_E_INVALID},
      {CALL(acfg_snmp_trap_config_str_add(hdl_, nullptr)), ACFG_E_INVALID},
      {CALL(acfg_snmp_trap_config_tlv_add(none, &empty_slot)), ACFG_E_INVALID},
      {CALL(acfg_snmp_trap_config_tlv_add(hdl_, nullptr)), ACFG_E_NO_HANDLE},
      {CALL(acfg_snmp_trap_config_tlv_add(hdl_, &empty_slot)), ACFG_E_NO_HANDLE},
      {CALL(acfg_elem_group_config_str_add(none, 5, 4, 0, "t")), ACFG_E_INVALID},
      {CALL(acfg_elem_group_config_str_add(hdl_, 5, 4, 0, nullptr)), ACFG_E_INVALID},
      {CALL(acfg_elem_group_config_tlv_add(none, 5, 4, 0, &empty_slot)), ACFG_E_INVALID},
      {CALL(acfg_elem_group_config_tlv_add(hdl_, 5, 4, 0, nullptr)), ACFG_E_NO_HANDLE},
      {CALL(acfg_elem_group_config_tlv_add(hdl_, 5, 4, 0, &empty_slot)), ACFG_E_NO_HANDLE},
  });
  EXPECT_EQ(empty_slot, nullptr);
}

}  // namespace
