// Command handles: the layout of a new handle, creation failures and release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/render_support.h"

namespace {

using acfg_test::RenderTest;
using acfg_test::spy;
using acfg_test::traced;

// Localised magic words hold an address plus a constant, so the tests compare them as integers.
uintptr_t address(const void *p) {
  return reinterpret_cast<uintptr_t>(p);
}

using HandleTest = RenderTest;

TEST_F(HandleTest, NewHandleIsLocalisedWithAnEmptyTxMessage) {
  // Set only around the call: the value must be picked up while the handle is made.
  cli_queue = 0x5A5A1234u;
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  cli_queue = 0;
  ASSERT_NE(hdl, nullptr);
  EXPECT_EQ(hdl->rx.magic, address(hdl) + ACFG_TLV_MAGIC);
  EXPECT_EQ(hdl->rx.queue, 0x5A5A1234u);
  EXPECT_NE(hdl->rx.tx, 0u);
  // The request's own magic is zero, so localising leaves just the address of msg, with no
  // ACFG_TLV_MAGIC in it.
  EXPECT_EQ(hdl->msg.magic, address(hdl) + CLI_RX_HDR_LEN);
  // Every other byte of the record is zero.
  acfg_tlv_hdl rest;
  std::memcpy(&rest, hdl, sizeof rest);
  // Clears the four words checked above, so that the rest can be compared with zeros.
  rest.rx.magic = rest.rx.queue = rest.rx.tx = rest.msg.magic = 0;
  const std::vector<unsigned char> zeros(sizeof rest, 0);
  EXPECT_EQ(std::memcmp(&rest, zeros.data(), sizeof rest), 0);

  const auto *tx = static_cast<const cli_tx_hdr *>(cli_rx_tx_get(hdl));
  const cli_msg_hdr *msg = acfg_test::tx_msg(hdl);
  EXPECT_EQ(tx->start, address(msg));
  EXPECT_EQ(acfg_test::tx_size(hdl), CLI_MSG_HDR_LEN);
  EXPECT_EQ(tx->capacity, ACFG_TLV_TX_SIZE);
  EXPECT_EQ(msg->frag_count, 1u);
  EXPECT_EQ(msg->read_pos, 0u);
  EXPECT_EQ(msg->session.session_id, 0u);  // carried from the zero request
  acfg_tlv_hdl_delete(hdl);
}

#if UINTPTR_MAX == 0xFFFFFFFFu
// Pointer-sized words make these offsets differ on wider builds. Here tx is the last word of the
// receive header, 40 + 4 = 44, and msg follows directly.
TEST(HandleLayout, ThirtyTwoBitOffsetsHoldAsTheFormatsSay) {
  EXPECT_EQ(sizeof(acfg_tlv_hdl), 260u);
  EXPECT_EQ(offsetof(acfg_tlv_hdl, msg), 44u);
  EXPECT_EQ(offsetof(cli_rx_hdr, tx), 40u);
  EXPECT_EQ(CLI_TX_HDR_LEN, 60u);
}
#endif

// Each case stops creation one step later, so the later ones must also release what the earlier
// steps obtained.
TEST_F(HandleTest, CreationFailuresLeaveNothingAllocated) {
  const struct {
    unsigned failing;  // which allocation fails, 1-based; 0 for none
    bool rsp_init_fails;
    const char *trace;
  } cases[] = {
      {1, false, " ERROR: could not malloc for rx handle\n"},
      {2, false, " ERROR: can't get handle for acfg request\n"},
      {0, true, " ERROR: could not malloc for tx handle\n"},
  };
  for (const auto &c : cases) {
    dbg_hist_clear();
    if (c.failing != 0) failalloc::arm(c.failing, failalloc::Mode::kOnce);
    spy.fail_rsp_init = c.rsp_init_fails;
    EXPECT_EQ(acfg_tlv_hdl_init(), nullptr) << c.trace;
    failalloc::disarm();
    spy.fail_rsp_init = false;
    EXPECT_TRUE(traced(c.trace)) << c.trace;  // and the sanitizer build finds no leak
  }
}

TEST_F(HandleTest, DeleteReleasesWhatTheHandleHolds) {
  acfg_tlv_hdl_delete(nullptr);
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  ASSERT_NE(hdl, nullptr);
  // Frees the tx block by hand and zeroes its word, which delete must take as having no block to
  // release.
  free(cli_rx_tx_get(hdl));
  hdl->rx.tx = 0;
  acfg_tlv_hdl_delete(hdl);  // only the record: a second release of the block would show
}

}  // namespace
