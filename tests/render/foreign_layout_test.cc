// Command handles against a command-line library laid out unlike the stand-in: its tx
// messages are as short as the formats allow, and its word 176 places the sub-block far
// behind the message header. The library must follow the formats, not the stand-in.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "acfg/elem.h"
#include "acfg/render.h"
#include "platform/cli.h"
#include "support/seams.h"
#include "support/tree_fixture.h"
#include "util/unaligned.h"

namespace {

using acfg::unaligned::load;
using acfg::unaligned::store;

// The smallest tx message: every word up to and with word 176, the sub-block offset.
constexpr uint32_t kSmallest = offsetof(cli_msg_hdr, sub_off) + sizeof(uint32_t);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(kSmallest == 180);
#endif
// Where this library's tx messages keep their sub-block, and a word the library must
// overwrite there when a handle is made.
constexpr uint32_t kSubBlockAt = 1024;
constexpr uint32_t kNotCarried = 0xA5A5A5A5u;

// The size of the tx messages that cli_rsp_init lays out, and what the renderer saw.
uint32_t g_message_size = kSmallest;
uint32_t g_rendered_length = 0;

unsigned char *message_of(void *tx) {
  return static_cast<unsigned char *>(tx) + CLI_TX_HDR_LEN;
}

}  // namespace

// The double's tx handle: start and end around a message of g_message_size bytes whose
// word 176 names a sub-block at kSubBlockAt.
extern "C" ACFG_TEST_INTERPOSE void *cli_rsp_init(const void *, void *block, uint32_t size) {
  std::memset(block, 0, size);
  auto *tx = static_cast<cli_tx_hdr *>(block);
  unsigned char *message = message_of(block);
  tx->start = reinterpret_cast<uintptr_t>(message);
  tx->end = tx->start + g_message_size;
  store<uint32_t>(message, offsetof(cli_msg_hdr, type), CLI_MSG_TYPE_RSP);
  store<uintptr_t>(message, offsetof(cli_msg_hdr, magic), CLI_MAGIC);
  store<uint32_t>(message, offsetof(cli_msg_hdr, sub_off), kSubBlockAt);
  store<uint32_t>(message, kSubBlockAt + 4, kNotCarried);
  return block;
}

// The double's renderer reads only the length word of the render copy's message.
extern "C" ACFG_TEST_INTERPOSE int cli_show_run_opt_cr(const void *copy, uint32_t) {
  g_rendered_length = load(copy, CLI_RX_HDR_LEN + offsetof(cli_msg_hdr, length));
  if (cli_out_str != nullptr) g_string_free(cli_out_str, TRUE);
  cli_out_str = g_string_new("rendered\n");
  return 0;
}

namespace {

class ForeignLayoutTest : public acfg_test::TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    g_message_size = kSmallest;
    g_rendered_length = 0;
    ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  }
  void TearDown() override {
    if (cli_out_str != nullptr) g_string_free(cli_out_str, TRUE);
    cli_out_str = nullptr;
    TreeTest::TearDown();
  }
};

TEST_F(ForeignLayoutTest, NewHandleCarriesTheSessionWordWhereWord176Points) {
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  ASSERT_NE(hdl, nullptr);
  const unsigned char *message = message_of(cli_rx_tx_get(hdl));
  EXPECT_EQ(load(message, kSubBlockAt + 4), 0u);  // the zero request's word
  EXPECT_EQ(load(message, offsetof(cli_msg_hdr, frag_count)), 1u);
  acfg_tlv_hdl_delete(hdl);
}

// Each rendering operation stamps and keeps a tx message of the smallest legal size whole,
// and refuses one that ends before word 176.
TEST_F(ForeignLayoutTest, SmallestTxMessageIsRenderedAndKept) {
  struct Case {
    uint32_t size;
    uint32_t status;
  };
  const Case cases[] = {{kSmallest, ACFG_OK}, {kSmallest - 4, ACFG_E_BAD_MESSAGE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    g_message_size = c.size;
    acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
    ASSERT_NE(hdl, nullptr);
    EXPECT_EQ(acfg_process_tlv_handle(hdl_, 1, hdl, 0), c.status);
    acfg_tlv_hdl_delete(hdl);
    if (c.status != ACFG_OK) continue;
    EXPECT_EQ(g_rendered_length, c.size);
    const acfg_elem_info *e = elem(5, 1);
    const auto *saved = static_cast<const unsigned char *>(e->rxh) + ACFG_TLV_COPY_ROOM;
    EXPECT_EQ(load(saved, ACFG_TLV_MSG_LEN_OFFSET), c.size);
    EXPECT_EQ(load(saved, offsetof(cli_msg_hdr, type)), CLI_MSG_TYPE_RSP);
    EXPECT_EQ(load<uintptr_t>(saved, ACFG_TLV_MSG_MAGIC_OFFSET), ACFG_TLV_MAGIC);
  }
}

// The per-interface form keeps the smallest message as a message entry of the same size.
TEST_F(ForeignLayoutTest, SmallestTxMessageBecomesAMessageEntry) {
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  ASSERT_NE(hdl, nullptr);
  ASSERT_EQ(acfg_elem_ifindex_tlv_add_indent_old(hdl_, 1, 0x1000100Au, hdl, 0), ACFG_OK);
  const acfg_elem_info *e = elem(5, 1);
  ASSERT_EQ(e->id_kind, ACFG_ID_MSG);
  uint32_t ifindex = 0x1000100Au;
  const void *entry = g_hash_table_lookup(e->id_table, &ifindex);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(load(entry, ACFG_TLV_MSG_LEN_OFFSET), kSmallest);
}

}  // namespace
