// Rendering a handle's command tree: the saved copy, the render copy and the traces.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dbg.h"
#include "render/render_support.h"

namespace {

using acfg_test::RenderTest;
using acfg_test::spy;
using acfg_test::traced;


using ProcessTest = RenderTest;

TEST_F(ProcessTest, KeepsASavedCopyAndRendersALocalisedCopy) {
  acfg_test::fill_to(slot_, 200);
  acfg::tx_message(slot_)->debug_flags = 0x6;
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0x31), ACFG_OK);

  EXPECT_TRUE(traced("ACFG: acfg_process_tlv_handle: msg len (244)\n"));
  const auto *rxh = static_cast<const unsigned char *>(elem(5, 1)->rxh);
  ASSERT_NE(rxh, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(rxh, rxh + 44), std::vector<unsigned char>(44, 0));
  EXPECT_EQ(std::memcmp(rxh + 44, acfg::tx_message(slot_), 200), 0);
  EXPECT_EQ(acfg::message_length(rxh + 44), 200u);

  ASSERT_EQ(spy.calls, 1u);
  EXPECT_EQ(spy.option, 0x31u);
  EXPECT_EQ(spy.debug_flags, 0x6u);
  EXPECT_EQ(spy.copy.size(), CLI_RX_HDR_LEN + 200);
  EXPECT_EQ(spy.copy_address % 16, 0u);
  cli_rx_hdr rx;
  std::memcpy(&rx, spy.copy.data(), sizeof rx);
  EXPECT_EQ(rx.magic, spy.copy_address + ACFG_TLV_MAGIC);
  EXPECT_EQ(rx.tx, 0u);
  cli_msg_hdr msg;
  std::memcpy(&msg, spy.copy.data() + CLI_RX_HDR_LEN, sizeof msg);
  EXPECT_EQ(msg.magic, spy.copy_address + CLI_RX_HDR_LEN + ACFG_TLV_MAGIC);
  // The saved copy is not localised, and carries the stamped magic.
  EXPECT_TRUE(acfg::message_magic_ok(rxh + 44));
  EXPECT_EQ(out_str(), std::string(200 - CLI_MSG_HDR_LEN - 9, 'c') + "\n");
  EXPECT_TRUE(traced("ACFG: acfg_process_tlv_handle: str " + out_str() + "\n"));
}

TEST_F(ProcessTest, RenderingTwiceKeepsOnlyTheSecondMessage) {
  add_tree("first");
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  EXPECT_FALSE(traced("ACFG: acfg_process_tlv_handle:  Freeing previous rxh\n"));
  acfg_tlv_hdl *second = acfg_tlv_hdl_init();
  ASSERT_NE(second, nullptr);
  acfg_test::add_commands(second, {{0, "hostname second"}});
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, second, 0), ACFG_OK);
  EXPECT_TRUE(traced("ACFG: acfg_process_tlv_handle:  Freeing previous rxh\n"));
  const auto *rxh = static_cast<const unsigned char *>(elem(5, 1)->rxh);
  const uint32_t len = acfg::message_length(rxh + 44);
  EXPECT_EQ(len, acfg_test::tx_size(second));
  EXPECT_EQ(std::memcmp(rxh + 44, acfg::tx_message(second), len), 0);
  EXPECT_EQ(out_str(), "hostname second\n");
  acfg_tlv_hdl_delete(second);
}

TEST_F(ProcessTest, MissingElementStampsNothing) {
  acfg::tx_message(slot_)->error = 7;
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 2, slot_, 0), ACFG_E_NOT_FOUND);
  EXPECT_TRUE(traced("ACFG: Unable to find  UUID:5 Elem:2"));
  EXPECT_EQ(acfg::tx_message(slot_)->error, 7u);
  EXPECT_EQ(elem(5, 1)->rxh, nullptr);
  EXPECT_EQ(spy.calls, 0u);
}

TEST_F(ProcessTest, LeavesTheElementsContentAlone) {
  ASSERT_EQ(acfg_elem_str_add(hdl_, 1, "line\n"), ACFG_OK);
  elem(5, 1)->is_tlv = 1;
  add_tree("x");
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  EXPECT_STREQ(elem(5, 1)->text->str, "line\n");
  EXPECT_EQ(elem(5, 1)->is_tlv, 1u);
  EXPECT_EQ(g_hash_table_size(elem(5, 1)->key_table), 0u);
  EXPECT_EQ(g_hash_table_size(elem(5, 1)->keystr_table), 0u);
}

TEST_F(ProcessTest, NoDebugElementNoTrace) {
  acfg_trcmux_dbg_elem_set(0);
  add_tree("quiet");
  testing::internal::CaptureStderr();
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  spy.leave_null = true;
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dbg_hist_count(), 0u);
}

TEST_F(ProcessTest, SavedCopyNotAllocatedRendersNothing) {
  add_tree("first");
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  const std::string before = out_str();
  acfg_test::malloc_fail_after(0);
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_E_NOMEM);
  EXPECT_EQ(elem(5, 1)->rxh, nullptr);  // the previous copy is gone too
  EXPECT_EQ(spy.calls, 1u);
  EXPECT_EQ(out_str(), before);
}

TEST_F(ProcessTest, RendererLeavingNoTextIsTraced) {
  spy.leave_null = true;
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  EXPECT_TRUE(traced("ACFG: g_clistr is null\n"));
  EXPECT_NE(elem(5, 1)->rxh, nullptr);
}

TEST_F(ProcessTest, TxPositionsThatLieAreRefused) {
  auto *tx = static_cast<cli_tx_hdr *>(cli_rx_tx_get(slot_));
  tx->end = tx->start + ACFG_TLV_TX_SIZE;  // past the block
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_E_BAD_MESSAGE);
  EXPECT_EQ(elem(5, 1)->rxh, nullptr);
  EXPECT_EQ(spy.calls, 0u);
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, nullptr, 0), ACFG_E_NO_HANDLE);
  EXPECT_EQ(acfg_process_tlv_handle(nullptr, 1, slot_, 0), ACFG_E_INVALID);
}

}  // namespace
