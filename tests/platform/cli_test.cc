// Command-line library stand-in: tx handles, command records and the show-running renderer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/cli.h"

namespace {

// Builds a response in a tx block, copies it into a receive block and renders it as show-running
// text. cli_rsp_init has to run before cli_tx_cmd_add, which appends a record and moves the end
// address and the length word together. The copy must be localised before the renderer accepts it.
// Rendering leaves its results in the globals cli_out_str and cli_sr_cmds, which the fixture
// releases after each test.
uintptr_t address(const void *p) {
  return reinterpret_cast<uintptr_t>(p);
}

// A request record (receive header and message) and a tx block answering it.
class CliTx : public testing::Test {
 public:
  void SetUp() override {
    request_.assign(CLI_RX_HDR_LEN + CLI_MSG_HDR_LEN, 0);
    // A value other than 0, so that RspInitLaysOutAnEmptyResponse can see the response take over
    // the id of the request.
    request_msg()->id = 77;
    ASSERT_EQ(cli_rsp_init(request_.data(), block_.data(), CLI_TX_BLOCK_MAX), block_.data());
  }
  void TearDown() override {
    // TRUE frees the characters along with the GString. The pointer is cleared next, or the
    // following test would find it dangling.
    if (cli_out_str != nullptr) g_string_free(cli_out_str, TRUE);
    cli_out_str = nullptr;
    cli_sr_cmds_cleanup();
    cli_debug_flags = 0;
  }

  cli_msg_hdr *request_msg() {
    return reinterpret_cast<cli_msg_hdr *>(request_.data() + CLI_RX_HDR_LEN);
  }
  cli_tx_hdr *tx() { return reinterpret_cast<cli_tx_hdr *>(block_.data()); }
  cli_msg_hdr *tx_msg() { return reinterpret_cast<cli_msg_hdr *>(block_.data() + CLI_TX_HDR_LEN); }
  uint32_t tx_len() const {
    const auto *hdr = reinterpret_cast<const cli_tx_hdr *>(block_.data());
    // start and end are addresses held as integers, and start is that of the message header, so
    // the difference is the message length in bytes.
    return static_cast<uint32_t>(hdr->end - hdr->start);
  }

  // A received copy of the tx message, as a service hands it to the renderer: a receive
  // header and the message, both localised, in a block that ends with the message, so that
  // any read past the length word leaves the block.
  void receive() {
    const uint32_t len = tx_len();
    copy_.assign(CLI_RX_HDR_LEN + len, 0);
    std::memcpy(copy_.data() + CLI_RX_HDR_LEN, tx_msg(), len);
    localise();
  }
  void localise() {
    auto *rx = reinterpret_cast<cli_rx_hdr *>(copy_.data());
    // A localised magic is the constant plus the address of the header that holds it, so it is
    // valid only where it was written. This has to follow the assign in receive, which may move
    // the storage.
    rx->magic = address(rx) + CLI_MAGIC;
    copy_msg()->magic = CLI_MAGIC + address(copy_msg());
  }
  cli_msg_hdr *copy_msg() { return reinterpret_cast<cli_msg_hdr *>(copy_.data() + CLI_RX_HDR_LEN); }
  // pos counts from the start of the message, so CLI_MSG_HDR_LEN is the position of the first
  // record.
  cli_cmd_rec *copy_rec(uint32_t pos) {
    return reinterpret_cast<cli_cmd_rec *>(copy_.data() + CLI_RX_HDR_LEN + pos);
  }

  void add_tree() {
    // Depth goes up one level at a time, and the step from 2 back to 1 after "network" checks that
    // an outer level can be resumed.
    const std::pair<uint32_t, const char *> tree[] = {
        {0, "interface Ethernet1/1"},
        {1, "description uplink"},
        {1, "no shutdown"},
        {0, "router ospf 1"},
        {1, "area 0"},
        {2, "network 10.0.0.0/8"},
        {1, "log-adjacency-changes"},
        {0, "hostname sw1"},
    };
    for (const auto &[depth, text] : tree) ASSERT_EQ(cli_tx_cmd_add(tx(), depth, text), 0) << text;
  }

  std::vector<unsigned char> request_;
  // Filled with a byte other than 0, so that a field or padding byte that is expected to be 0 must
  // really have been written.
  std::vector<unsigned char> block_ = std::vector<unsigned char>(CLI_TX_BLOCK_MAX, 0xEE);
  std::vector<unsigned char> copy_;
};

TEST_F(CliTx, RspInitLaysOutAnEmptyResponse) {
  EXPECT_EQ(tx()->start, address(tx_msg()));
  EXPECT_EQ(tx_len(), CLI_MSG_HDR_LEN);
  EXPECT_EQ(tx()->capacity, CLI_TX_BLOCK_MAX);
  EXPECT_EQ(tx()->last_depth, CLI_DEPTH_NONE);
  EXPECT_EQ(tx_msg()->id, 77u);
  EXPECT_EQ(tx_msg()->length, CLI_MSG_HDR_LEN);
  EXPECT_EQ(tx_msg()->type, CLI_MSG_TYPE_RSP);
  // In the tx block the magic is still the plain constant; the address is added on the receiving
  // side.
  EXPECT_EQ(tx_msg()->magic, CLI_MAGIC);
  EXPECT_EQ(tx_msg()->sub_off, offsetof(cli_msg_hdr, session));
  EXPECT_EQ(tx_msg()->frag_count, 0u);
}

TEST_F(CliTx, RspInitRefusesBadArguments) {
  // The first two rows leave out one pointer each; the last two miss the accepted sizes by one
  // byte, below and above.
  const struct {
    bool request, block;
    uint32_t size;
  } cases[] = {
      {false, true, CLI_TX_BLOCK_MAX},
      {true, false, CLI_TX_BLOCK_MAX},
      {true, true, CLI_TX_HDR_LEN + CLI_MSG_HDR_LEN - 1},
      {true, true, CLI_TX_BLOCK_MAX + 1},
  };
  for (const auto &c : cases) {
    errno = 0;
    EXPECT_EQ(cli_rsp_init(c.request ? request_.data() : nullptr, c.block ? block_.data() : nullptr,
                           c.size),
              nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
}

TEST_F(CliTx, RxTxGetReadsTheHeaderWord) {
  reinterpret_cast<cli_rx_hdr *>(request_.data())->tx = address(block_.data());
  EXPECT_EQ(cli_rx_tx_get(request_.data()), block_.data());
  EXPECT_EQ(cli_rx_tx_get(nullptr), nullptr);
}

TEST_F(CliTx, CmdAddAppendsPaddedRecords) {
  ASSERT_EQ(cli_tx_cmd_add(tx(), 0, "abc"), 0);   // 3 + NUL: no padding
  ASSERT_EQ(cli_tx_cmd_add(tx(), 1, "abcd"), 0);  // 4 + NUL: 3 bytes of padding
  // A record is an 8-byte header, the text and its NUL, rounded up to 4: 8 + 3 + 1 = 12, and 8 + 4
  // + 1 = 13 becomes 16.
  EXPECT_EQ(tx_len(), CLI_MSG_HDR_LEN + 12 + 16);
  EXPECT_EQ(tx_msg()->length, tx_len());
  EXPECT_EQ(tx()->last_depth, 1u);
  const auto *second =
      reinterpret_cast<const cli_cmd_rec *>(block_.data() + CLI_TX_HDR_LEN + CLI_MSG_HDR_LEN + 12);
  EXPECT_EQ(second->rec_len, 16u);
  EXPECT_EQ(second->depth, 1u);
  EXPECT_STREQ(second->text, "abcd");
  // Covers the NUL and the three padding bytes after it.
  EXPECT_EQ(std::memcmp(second->text + 4, "\0\0\0\0", 4), 0);
}

TEST_F(CliTx, CmdAddRefusesBrokenTreesAndTexts) {
  ASSERT_EQ(cli_tx_cmd_add(tx(), 0, "top"), 0);
  // The last depth is now 1, so depth 3 would skip a level, while the rows with depth 1 can fail
  // only for their text.
  ASSERT_EQ(cli_tx_cmd_add(tx(), 1, "child"), 0);
  const struct {
    uint32_t depth;
    const char *text;
  } cases[] = {
      {1, nullptr}, {1, ""}, {1, "two\nlines"}, {3, "too deep a step"}, {CLI_DEPTH_MAX + 1, "x"},
  };
  const uint32_t len = tx_len();
  for (const auto &c : cases) {
    errno = 0;
    EXPECT_EQ(cli_tx_cmd_add(tx(), c.depth, c.text), -1) << c.depth;
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(tx_len(), len);
  }
  EXPECT_EQ(cli_tx_cmd_add(nullptr, 0, "x"), -1);
}

TEST_F(CliTx, FirstCommandMustBeTopLevel) {
  // last_depth is still CLI_DEPTH_NONE, so there is no parent for a command at depth 1.
  EXPECT_EQ(cli_tx_cmd_add(tx(), 1, "orphan"), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(CliTx, CmdAddStopsAtTheEndOfTheBlock) {
  // Room for exactly one record: 10 characters and the NUL make 11, padded to 12, plus the 8-byte
  // header.
  std::vector<unsigned char> small(CLI_TX_HDR_LEN + CLI_MSG_HDR_LEN + 20);
  ASSERT_NE(cli_rsp_init(request_.data(), small.data(), static_cast<uint32_t>(small.size())),
            nullptr);
  ASSERT_EQ(cli_tx_cmd_add(small.data(), 0, "0123456789"), 0);  // 8 + 12 bytes: full
  const auto *hdr = reinterpret_cast<const cli_tx_hdr *>(small.data());
  const uintptr_t end = hdr->end;
  EXPECT_EQ(end, address(small.data()) + small.size());
  errno = 0;
  EXPECT_EQ(cli_tx_cmd_add(small.data(), 0, "a"), -1);
  // The arguments are sound here, so the code differs from the EINVAL of a bad depth or text.
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(hdr->end, end);
}

TEST_F(CliTx, RendersAMultiLevelTreeAsIndentedText) {
  add_tree();
  receive();
  ASSERT_EQ(cli_show_run_opt(copy_.data()), 0);
  ASSERT_NE(cli_out_str, nullptr);
  EXPECT_EQ(std::string(cli_out_str->str, cli_out_str->len),
            "interface Ethernet1/1\n"
            "  description uplink\n"
            "  no shutdown\n"
            "router ospf 1\n"
            "  area 0\n"
            "    network 10.0.0.0/8\n"
            "  log-adjacency-changes\n"
            "hostname sw1\n");
  EXPECT_EQ(cli_sr_cmds_count, 8u);
  // The list keeps the order of the message, so entry 5 is the "network" line.
  EXPECT_EQ(cli_sr_cmds[5].depth, 2u);
  cli_sr_cmds_cleanup();
  EXPECT_EQ(cli_sr_cmds, nullptr);
  EXPECT_EQ(cli_sr_cmds_count, 0u);
  EXPECT_NE(cli_out_str, nullptr);  // the text outlives the command list
}

TEST_F(CliTx, SeparateOptionPutsABangLineBetweenTopLevelSections) {
  add_tree();
  receive();
  // 0x100 is an extra bit beside the option, and the output must be the same as without it. The
  // bang line stands between sections, not before the first or after the last.
  ASSERT_EQ(cli_show_run_opt_cr(copy_.data(), CLI_SR_OPT_SEPARATE | 0x100), 0);
  EXPECT_STREQ(cli_out_str->str,
               "interface Ethernet1/1\n"
               "  description uplink\n"
               "  no shutdown\n"
               "!\n"
               "router ospf 1\n"
               "  area 0\n"
               "    network 10.0.0.0/8\n"
               "  log-adjacency-changes\n"
               "!\n"
               "hostname sw1\n");
}

TEST_F(CliTx, EmptyTreeRendersToEmptyText) {
  receive();
  ASSERT_EQ(cli_show_run_opt_cr(copy_.data(), CLI_SR_OPT_SEPARATE), 0);
  // An empty tree is a success and gives an empty string, whereas a refused message leaves a null
  // pointer.
  ASSERT_NE(cli_out_str, nullptr);
  EXPECT_EQ(cli_out_str->len, 0u);
}

TEST_F(CliTx, DebugFlagWritesEachCommandToStandardError) {
  ASSERT_EQ(cli_tx_cmd_add(tx(), 0, "hostname sw1"), 0);
  receive();
  cli_debug_flags = CLI_DEBUG_RENDER;
  testing::internal::CaptureStderr();
  ASSERT_EQ(cli_show_run_opt(copy_.data()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cli: render depth 0: hostname sw1\n");
}

TEST_F(CliTx, RefusesMalformedMessagesAndLeavesNoText) {
  add_tree();
  // Record sizes for the positions below: 8 + 21 + 1 = 30 is padded to 32, and 8 + 18 + 1 = 27 to
  // 28.
  const uint32_t first = CLI_MSG_HDR_LEN;  // "interface Ethernet1/1": 32 bytes
  const uint32_t second = first + 32;      // "description uplink": 28 bytes
  // Each entry damages one thing in a sound copy, so that the refusal has a single cause. A record
  // length of 30 is the first record's size without padding, and the 24 bytes of 'x' fill its
  // whole text area, 32 - 8, leaving no NUL. Cutting 4 bytes keeps the length aligned, but the
  // last record then runs past it.
  const struct {
    const char *what;
    std::function<void(CliTx &)> corrupt;
  } cases[] = {
      {"header not localised",
       [](CliTx &t) { reinterpret_cast<cli_rx_hdr *>(t.copy_.data())->magic = CLI_MAGIC; }},
      {"message not localised", [](CliTx &t) { t.copy_msg()->magic = CLI_MAGIC; }},
      {"shorter than its header", [](CliTx &t) { t.copy_msg()->length = CLI_MSG_HDR_LEN - 4; }},
      {"longer than any message", [](CliTx &t) { t.copy_msg()->length = CLI_MSG_MAX + 4; }},
      {"last record cut", [](CliTx &t) { t.copy_msg()->length -= 4; }},
      {"record length 0", [=](CliTx &t) { t.copy_rec(first)->rec_len = 0; }},
      {"record length unaligned", [=](CliTx &t) { t.copy_rec(first)->rec_len = 30; }},
      {"record past the end", [=](CliTx &t) { t.copy_rec(second)->rec_len = 0x10000; }},
      {"text without NUL", [=](CliTx &t) { std::memset(t.copy_rec(first)->text, 'x', 24); }},
      {"text with newline", [=](CliTx &t) { t.copy_rec(first)->text[3] = '\n'; }},
      {"empty text", [=](CliTx &t) { t.copy_rec(first)->text[0] = '\0'; }},
      {"depth jumps", [=](CliTx &t) { t.copy_rec(second)->depth = 2; }},
      {"first not top-level", [=](CliTx &t) { t.copy_rec(first)->depth = 1; }},
  };
  for (const auto &c : cases) {
    // Makes a fresh copy, since the damage of the previous case is still in the old one.
    receive();
    ASSERT_EQ(cli_show_run_opt(copy_.data()), 0) << c.what;  // leaves an earlier text
    c.corrupt(*this);
    errno = 0;
    EXPECT_EQ(cli_show_run_opt(copy_.data()), -1) << c.what;
    EXPECT_EQ(errno, EBADMSG) << c.what;
    // The sound rendering above had set a text, so null shows that the failing call removed it
    // rather than leaving stale output.
    EXPECT_EQ(cli_out_str, nullptr) << c.what;
    EXPECT_EQ(cli_sr_cmds_count, 0u) << c.what;
  }
  EXPECT_EQ(cli_show_run_opt(nullptr), -1);
  // The loop left EBADMSG in errno, so EINVAL can only come from the call with null.
  EXPECT_EQ(errno, EINVAL);
}

TEST(CliTlvVars, InitAndResetBracketOneOperation) {
  // A leftover count, to show that init starts the operation from 0.
  cli_tlv_vars.renderings = 5;
  cli_tlv_vars_init();
  EXPECT_EQ(cli_tlv_vars.active, 1u);
  EXPECT_EQ(cli_tlv_vars.renderings, 0u);
  cli_tlv_vars_reset();
  EXPECT_EQ(cli_tlv_vars.active, 0u);
}

}  // namespace
