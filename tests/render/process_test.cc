// Rendering a handle's command tree: stamping, the saved copy, the render copy and the
// traces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/render_support.h"

namespace {

using acfg_test::Bytes;
using acfg_test::RenderTest;
using acfg_test::spy;
using acfg_test::traced;

using ProcessTest = RenderTest;

// Follows one message through all its forms: stamped in place, saved behind 44 bytes of room (44 +
// 200 = 244), and copied once more for the renderer.
TEST_F(ProcessTest, StampsA200ByteMessageAndKeeps244Bytes) {
  acfg_test::fill_to(slot_, 200);
  cli_msg_hdr *msg = acfg_test::tx_msg(slot_);
  // Wrong values go into the fields that stamping must overwrite. The debug flags are not stamped
  // and must reach the renderer as 0x6.
  msg->type = 9;
  msg->length = 1;
  msg->error = 3;
  msg->read_pos = 4;
  msg->magic = 0;
  msg->debug_flags = 0x6;
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0x31), ACFG_OK);
  EXPECT_EQ(msg->length, 200u);
  EXPECT_EQ(msg->type, 2u);
  EXPECT_EQ(msg->error, 0u);
  EXPECT_EQ(msg->read_pos, 0u);
  EXPECT_EQ(msg->magic, ACFG_TLV_MAGIC);

  // The saved copy: 44 zero bytes, then the stamped message, not localised.
  EXPECT_TRUE(traced("ACFG: acfg_process_tlv_handle: msg len (244)\n"));
  const auto *rxh = static_cast<const unsigned char *>(elem(5, 1)->rxh);
  ASSERT_NE(rxh, nullptr);
  EXPECT_EQ(Bytes(rxh, rxh + 44), Bytes(44, 0));
  EXPECT_EQ(acfg_test::saved_message(rxh), Bytes(reinterpret_cast<unsigned char *>(msg),
                                                 reinterpret_cast<unsigned char *>(msg) + 200));

  // The render copy: a receive header without tx handle and the message, both localised,
  // 16-byte aligned.
  ASSERT_EQ(spy.calls, 1u);
  EXPECT_EQ(spy.option, 0x31u);
  EXPECT_EQ(spy.debug_flags, 0x6u);
  ASSERT_EQ(spy.copy.size(), CLI_RX_HDR_LEN + 200);
#if UINTPTR_MAX == 0xFFFFFFFFu
  EXPECT_EQ(spy.copy.size(), 244u);
#endif
  EXPECT_EQ(spy.copy_address % 16, 0u);
  cli_rx_hdr rx;
  std::memcpy(&rx, spy.copy.data(), sizeof rx);
  EXPECT_EQ(rx.magic, spy.copy_address + ACFG_TLV_MAGIC);
  EXPECT_EQ(rx.tx, 0u);
  Bytes rendered(spy.copy.begin() + CLI_RX_HDR_LEN, spy.copy.end());
  // The message is localised by its own address, which lies one receive header behind the start of
  // the copy.
  EXPECT_EQ(acfg_test::msg_magic(rendered.data()),
            spy.copy_address + CLI_RX_HDR_LEN + ACFG_TLV_MAGIC);
  // Puts the stamped magic back, so that the remaining bytes can be compared with the saved
  // message in one go.
  const uintptr_t stamped_magic = ACFG_TLV_MAGIC;
  std::memcpy(rendered.data() + ACFG_TLV_MSG_MAGIC_OFFSET, &stamped_magic, sizeof stamped_magic);
  EXPECT_EQ(rendered, acfg_test::saved_message(rxh));  // all else verbatim

  // The header and 9 more of the 200 bytes carry no command text; the others are the letter c.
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
  const auto *msg = reinterpret_cast<const unsigned char *>(acfg_test::tx_msg(second));
  EXPECT_EQ(acfg_test::saved_message(elem(5, 1)->rxh),
            Bytes(msg, msg + acfg_test::tx_size(second)));
  EXPECT_EQ(out_str(), "hostname second\n");
  // Processing does not take the handle over, so the test still has to release it.
  acfg_tlv_hdl_delete(second);
}

// Stamping would set the error word to 0. The 7 that survives shows that the element is looked up
// before the message is touched.
TEST_F(ProcessTest, MissingElementStampsNothing) {
  acfg_test::tx_msg(slot_)->error = 7;
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 2, slot_, 0), ACFG_E_NOT_FOUND);
  EXPECT_TRUE(traced("ACFG: Unable to find  UUID:5 Elem:2"));
  EXPECT_EQ(acfg_test::tx_msg(slot_)->error, 7u);
  EXPECT_EQ(elem(5, 1)->rxh, nullptr);
  EXPECT_EQ(spy.calls, 0u);
}

TEST_F(ProcessTest, LeavesTheElementsContentAlone) {
  ASSERT_EQ(acfg_elem_str_add(hdl_, 1, "line\n"), ACFG_OK);
  // Set beforehand to show that rendering alone neither sets nor clears the flag; that is left to
  // the operations built on it.
  elem(5, 1)->is_tlv = 1;
  add_tree("x");
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  EXPECT_STREQ(elem(5, 1)->text->str, "line\n");
  EXPECT_EQ(elem(5, 1)->is_tlv, 1u);
  EXPECT_EQ(g_hash_table_size(elem(5, 1)->key_table), 0u);
  EXPECT_EQ(g_hash_table_size(elem(5, 1)->keystr_table), 0u);
  EXPECT_EQ(g_hash_table_size(elem(5, 1)->id_table), 0u);
}

TEST_F(ProcessTest, NoDebugElementNoTrace) {
  acfg_trcmux_dbg_elem_set(0);
  add_tree("quiet");
  testing::internal::CaptureStderr();
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  // A rendering without text traces a line of its own when a debug element is set, so that path
  // must stay quiet too.
  spy.leave_null = true;
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dbg_hist_count(), 0u);
}

// The old copy is released before the new one is allocated, so a failure leaves the element with
// none. The renderer is not reached and cli_out_str keeps the earlier text, which is why a caller
// must look at the status before using that text.
TEST_F(ProcessTest, SavedCopyNotAllocatedRendersNothing) {
  add_tree("first");
  ASSERT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  const std::string before = out_str();
  failalloc::arm(1, failalloc::Mode::kOnce);
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_E_NOMEM);
  EXPECT_EQ(elem(5, 1)->rxh, nullptr);  // the previous copy is gone too
  EXPECT_EQ(spy.calls, 1u);
  EXPECT_EQ(out_str(), before);
}

// Missing text is no failure at this level. The slot operations are the ones that answer it with
// ACFG_E_BAD_MESSAGE.
TEST_F(ProcessTest, RendererLeavingNoTextIsTraced) {
  spy.leave_null = true;
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  EXPECT_TRUE(traced("ACFG: g_clistr is null\n"));
  EXPECT_NE(elem(5, 1)->rxh, nullptr);
}

TEST_F(ProcessTest, TxPositionsThatLieAreRefusedUnstamped) {
  auto *tx = static_cast<cli_tx_hdr *>(cli_rx_tx_get(slot_));
  const uintptr_t start = tx->start;
  // The tx header shares the block with the message, so the longest message is the block size less
  // that header.
  const uintptr_t largest = ACFG_TLV_TX_SIZE - CLI_TX_HDR_LEN;
  // Before the start, one word short of word 176 (the smallest message holds it), past the
  // block.
  const uintptr_t ends[] = {start - 4, start + offsetof(cli_msg_hdr, sub_off), start + largest + 4};
  // A marker: stamping would reset it to 0, so it shows that the positions are checked before
  // anything is written.
  acfg_test::tx_msg(slot_)->error = 3;
  for (const uintptr_t end : ends) {
    tx->end = end;
    EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_E_BAD_MESSAGE);
    EXPECT_EQ(acfg_test::tx_msg(slot_)->error, 3u);  // nothing written
    EXPECT_EQ(elem(5, 1)->rxh, nullptr);
  }
  EXPECT_EQ(spy.calls, 0u);
  // The upper limit is inclusive: a message ending exactly at the end of the block is accepted,
  // while 4 bytes more were refused above.
  tx->end = start + largest;  // the whole block is one message
  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, slot_, 0), ACFG_OK);
  EXPECT_EQ(acfg_test::msg_len(acfg_test::tx_msg(slot_)), largest);

  EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, nullptr, 0), ACFG_E_NO_HANDLE);
  EXPECT_EQ(acfg_process_tlv_handle(nullptr, 1, slot_, 0), ACFG_E_INVALID);
}

}  // namespace
