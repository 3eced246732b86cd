// Command handles: layout, creation failures, release, stamping, localising and copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/render_support.h"

namespace {

using acfg_test::RenderTest;
using acfg_test::spy;
using acfg_test::traced;

uintptr_t address(const void *p) { return reinterpret_cast<uintptr_t>(p); }

const cli_tx_hdr *tx_of(acfg_tlv_hdl *hdl) {
  return static_cast<const cli_tx_hdr *>(cli_rx_tx_get(hdl));
}

using HandleTest = RenderTest;

TEST_F(HandleTest, NewHandleIsLocalisedWithAnEmptyTxMessage) {
  cli_queue = 0x5A5A1234u;
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  cli_queue = 0;
  ASSERT_NE(hdl, nullptr);
  EXPECT_EQ(hdl->rx.magic, address(hdl) + ACFG_TLV_MAGIC);
  EXPECT_EQ(hdl->rx.queue, 0x5A5A1234u);
  EXPECT_NE(hdl->rx.tx, 0u);
  EXPECT_EQ(hdl->msg.magic, address(hdl) + CLI_RX_HDR_LEN);
  // Every other byte of the record is zero.
  acfg_tlv_hdl rest;
  std::memcpy(&rest, hdl, sizeof rest);
  rest.rx.magic = rest.rx.queue = rest.rx.tx = rest.msg.magic = 0;
  const std::vector<unsigned char> zeros(sizeof rest, 0);
  EXPECT_EQ(std::memcmp(&rest, zeros.data(), sizeof rest), 0);

  const cli_tx_hdr *tx = tx_of(hdl);
  const cli_msg_hdr *msg = acfg::tx_message(hdl);
  EXPECT_EQ(tx->start, address(msg));
  EXPECT_EQ(acfg_test::tx_size(hdl), CLI_MSG_HDR_LEN);
  EXPECT_EQ(tx->capacity, ACFG_TLV_TX_SIZE);
  EXPECT_EQ(msg->frag_count, 1u);
  EXPECT_EQ(msg->read_pos, 0u);
  EXPECT_EQ(msg->session.session_id, 0u);  // carried from the zero request
  acfg_tlv_hdl_delete(hdl);
}

#if UINTPTR_MAX == 0xFFFFFFFFu
TEST(HandleLayout, ThirtyTwoBitOffsetsHoldAsTheFormatsSay) {
  EXPECT_EQ(sizeof(acfg_tlv_hdl), 260u);
  EXPECT_EQ(offsetof(acfg_tlv_hdl, msg), 44u);
  EXPECT_EQ(offsetof(cli_rx_hdr, tx), 40u);
  EXPECT_EQ(CLI_TX_HDR_LEN, 60u);
}
#endif

TEST_F(HandleTest, CreationFailuresLeaveNothingAllocated) {
  const struct {
    unsigned malloc_skip;  // which malloc fails; ~0u for none
    bool rsp_init_fails;
    const char *trace;
  } cases[] = {
      {0, false, " ERROR: could not malloc for rx handle\n"},
      {1, false, " ERROR: can't get handle for acfg request\n"},
      {~0u, true, " ERROR: could not malloc for tx handle\n"},
  };
  for (const auto &c : cases) {
    dbg_hist_clear();
    if (c.malloc_skip != ~0u) acfg_test::malloc_fail_after(c.malloc_skip);
    spy.fail_rsp_init = c.rsp_init_fails;
    EXPECT_EQ(acfg_tlv_hdl_init(), nullptr) << c.trace;
    acfg_test::malloc_fail_clear();
    spy.fail_rsp_init = false;
    EXPECT_TRUE(traced(c.trace)) << c.trace;  // and the sanitizer build finds no leak
  }
}

TEST_F(HandleTest, DeleteReleasesWhatTheHandleHolds) {
  acfg_tlv_hdl_delete(nullptr);
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  ASSERT_NE(hdl, nullptr);
  free(cli_rx_tx_get(hdl));
  hdl->rx.tx = 0;
  acfg_tlv_hdl_delete(hdl);  // only the record: a second release of the block would show
}

TEST_F(HandleTest, StampingA200ByteMessage) {
  acfg_test::fill_to(slot_, 200);
  cli_msg_hdr *msg = acfg::tx_message(slot_);
  msg->type = 9;
  msg->length = 1;
  msg->error = 3;
  msg->read_pos = 4;
  msg->magic = 0;
  ASSERT_EQ(acfg::tx_stamp(slot_), 200u);
  EXPECT_EQ(msg->length, 200u);
  EXPECT_EQ(msg->type, 2u);
  EXPECT_EQ(msg->error, 0u);
  EXPECT_EQ(msg->read_pos, 0u);
  EXPECT_EQ(msg->magic, ACFG_TLV_MAGIC);

  unsigned char *copy = static_cast<unsigned char *>(acfg::copy_with_room(msg, 200));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(copy, copy + 44), std::vector<unsigned char>(44, 0));
  EXPECT_EQ(std::memcmp(copy + 44, msg, 200), 0);
  EXPECT_EQ(acfg::message_length(copy + 44), 200u);
  EXPECT_EQ(acfg::copy_of_message(acfg::copy_message(copy)), copy);
  free(copy);
  EXPECT_EQ(acfg::render_copy_size(200), CLI_RX_HDR_LEN + 200);
#if UINTPTR_MAX == 0xFFFFFFFFu
  EXPECT_EQ(acfg::render_copy_size(200), 244u);
#endif
}

TEST_F(HandleTest, StampingRefusesPositionsThatLie) {
  auto *tx = static_cast<cli_tx_hdr *>(cli_rx_tx_get(slot_));
  const uintptr_t start = tx->start;
  const uintptr_t ends[] = {start - 4, start + CLI_MSG_HDR_LEN - 4,
                            start + (ACFG_TLV_TX_SIZE - CLI_TX_HDR_LEN) + 4};
  cli_msg_hdr *msg = acfg::tx_message(slot_);
  msg->error = 3;
  for (const uintptr_t end : ends) {
    tx->end = end;
    EXPECT_EQ(acfg::tx_stamp(slot_), 0u);
    EXPECT_EQ(msg->error, 3u);  // nothing written
  }
  tx->end = start + (ACFG_TLV_TX_SIZE - CLI_TX_HDR_LEN);  // the whole block is a message
  EXPECT_EQ(acfg::tx_stamp(slot_), ACFG_TLV_TX_SIZE - CLI_TX_HDR_LEN);
}

TEST(MessageMagic, TheWordAndItsByteReversalPass) {
  const struct {
    uintptr_t magic;
    bool ok;
  } cases[] = {{0x1ABCDu, true}, {0xCDAB0100u, true}, {0, false}, {0x1ABCCu, false},
               {0xCDAB0101u, false}, {0x1ABCDu + 0x1000u, false}};
  for (const auto &c : cases) {
    std::vector<unsigned char> message(CLI_MSG_HDR_LEN + 1, 0);
    std::memcpy(message.data() + 1 + ACFG_TLV_MSG_MAGIC_OFFSET, &c.magic, sizeof c.magic);
    EXPECT_EQ(acfg::message_magic_ok(message.data() + 1), c.ok) << std::hex << c.magic;
  }
}

TEST(RenderCopy, IsLocalisedWithoutTxHandle) {
  std::vector<unsigned char> message(CLI_MSG_HDR_LEN, 0x11);
  auto *m = reinterpret_cast<cli_msg_hdr *>(message.data());
  m->magic = ACFG_TLV_MAGIC;
  alignas(16) unsigned char copy[CLI_RX_HDR_LEN + CLI_MSG_HDR_LEN];
  std::memset(copy, 0x77, sizeof copy);
  acfg::render_copy_fill(copy, message.data(), CLI_MSG_HDR_LEN);
  const auto *rx = reinterpret_cast<const cli_rx_hdr *>(copy);
  const auto *msg = reinterpret_cast<const cli_msg_hdr *>(copy + CLI_RX_HDR_LEN);
  EXPECT_EQ(rx->magic, address(rx) + ACFG_TLV_MAGIC);
  EXPECT_EQ(rx->tx, 0u);
  EXPECT_EQ(msg->magic, address(msg) + ACFG_TLV_MAGIC);
  EXPECT_EQ(msg->debug_flags, 0x11111111u);  // the message itself copied verbatim
}

}  // namespace
