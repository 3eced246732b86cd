// The argument rules of the rendering family (acfg/render.h): a null tree is invalid, a
// missing handle, slot or message names no handle, a message with a wrong magic word is a
// bad message; the slot-taking operations always replace a handle they find.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "acfg/render.h"
#include "platform/cli.h"
#include "support/tree_fixture.h"

namespace {

using Slotted = std::function<uint32_t(acfg_service_info *, acfg_tlv_hdl **)>;

struct SlotCase {
  const char *operation;
  Slotted run;
};

class RenderArgumentsTest : public acfg_test::TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  }
  void TearDown() override {
    if (cli_out_str != nullptr) g_string_free(cli_out_str, TRUE);
    cli_out_str = nullptr;
    TreeTest::TearDown();
  }
};

TEST_F(RenderArgumentsTest, SlotTakingOperations) {
  const SlotCase cases[] = {
      {"acfg_elem_tlv_add_indent",
       [](acfg_service_info *t, acfg_tlv_hdl **s) { return acfg_elem_tlv_add_indent(t, 1, s, 0); }},
      {"acfg_elem_vdc_key_tlv_add_indent",
       [](acfg_service_info *t, acfg_tlv_hdl **s) {
         return acfg_elem_vdc_key_tlv_add_indent(t, 1, 2, s);
       }},
      {"acfg_elem_vdc_key_str_tlv_add_indent",
       [](acfg_service_info *t, acfg_tlv_hdl **s) {
         return acfg_elem_vdc_key_str_tlv_add_indent(t, 1, 2, s, 0);
       }},
      {"acfg_elem_vlan_key_str_tlv_add_indent",
       [](acfg_service_info *t, acfg_tlv_hdl **s) {
         return acfg_elem_vlan_key_str_tlv_add_indent(t, 1, 10, s, 0);
       }},
      {"acfg_elem_vlan_config_key_str_tlv_add_indent",
       [](acfg_service_info *t, acfg_tlv_hdl **s) {
         return acfg_elem_vlan_config_key_str_tlv_add_indent(t, 1, 10, s, 0);
       }},
      {"acfg_elem_ifindex_tlv_add_indent",
       [](acfg_service_info *t, acfg_tlv_hdl **s) {
         return acfg_elem_ifindex_tlv_add_indent(t, 1, 7, s, 0);
       }},
  };
  for (const SlotCase &c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.run(hdl_, nullptr), ACFG_E_NO_HANDLE);
    acfg_tlv_hdl *slot = nullptr;
    EXPECT_EQ(c.run(hdl_, &slot), ACFG_E_NO_HANDLE);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(c.run(nullptr, &slot), ACFG_E_NO_HANDLE);  // the slot is looked at first
    slot = acfg_tlv_hdl_init();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(c.run(nullptr, &slot), ACFG_E_INVALID);
    EXPECT_NE(slot, nullptr);  // consumed and replaced all the same
    acfg_tlv_hdl_delete(slot);
  }
  EXPECT_EQ(elem(5, 1)->rxh, nullptr);
}

TEST_F(RenderArgumentsTest, HandleAndMessageTakingOperations) {
  // A message whose magic word is wrong: a zero message of the stand-in's header size.
  unsigned char bad[CLI_MSG_HDR_LEN] = {};
  const uint32_t length = sizeof bad;
  std::memcpy(bad + ACFG_TLV_MSG_LEN_OFFSET, &length, sizeof length);
  struct Case {
    const char *call;
    std::function<uint32_t()> run;
    uint32_t status;
  };
  const Case cases[] = {
      {"process, no tree", [] { return acfg_process_tlv_handle(nullptr, 1, nullptr, 0); },
       ACFG_E_INVALID},  // the tree is looked at first
      {"process, no handle", [&] { return acfg_process_tlv_handle(hdl_, 1, nullptr, 0); },
       ACFG_E_NO_HANDLE},
      {"old, no handle", [&] { return acfg_elem_tlv_add_indent_old(hdl_, 1, nullptr); },
       ACFG_E_NO_HANDLE},
      {"ifindex old, no handle",
       [&] { return acfg_elem_ifindex_tlv_add_indent_old(hdl_, 1, 7, nullptr, 0); },
       ACFG_E_NO_HANDLE},
      {"ifindex internal, no tree",
       [&] { return acfg_elem_ifindex_tlv_add_indent_internal(nullptr, 1, 7, bad); },
       ACFG_E_INVALID},
      {"ifindex internal, no message",
       [&] { return acfg_elem_ifindex_tlv_add_indent_internal(hdl_, 1, 7, nullptr); },
       ACFG_E_NO_HANDLE},
      {"ifindex internal, wrong magic",
       [&] { return acfg_elem_ifindex_tlv_add_indent_internal(hdl_, 1, 7, bad); },
       ACFG_E_BAD_MESSAGE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.run(), c.status);
  }
  EXPECT_EQ(elem(5, 1)->rxh, nullptr);
  EXPECT_EQ(g_hash_table_size(elem(5, 1)->id_table), 0u);
  acfg_tlv_hdl_delete(nullptr);  // ignored
}

}  // namespace
