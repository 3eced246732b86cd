// Support of the rendering tests.
#include "render/render_support.h"

#include <cstring>

#include "support/seams.h"

namespace acfg_test {

// Helpers build and measure the command message in a handle's tx block, a fixture sets up and
// clears the state that the rendering tests share, and two interposed platform calls watch the
// library's rendering or make it fail. The global spy links them: a test sets its switches, the
// interposed calls read these and store what they saw, and the fixture's set-up puts it back to
// its defaults.
RenderSpy spy;

cli_msg_hdr *tx_msg(acfg_tlv_hdl *hdl) {
  return reinterpret_cast<cli_msg_hdr *>(static_cast<unsigned char *>(cli_rx_tx_get(hdl)) +
                                         CLI_TX_HDR_LEN);
}

uint32_t tx_size(acfg_tlv_hdl *hdl) {
  const auto *tx = static_cast<const cli_tx_hdr *>(cli_rx_tx_get(hdl));
  return static_cast<uint32_t>(tx->end - tx->start);
}

uint32_t msg_len(const void *message) {
  uint32_t len;
  std::memcpy(&len, static_cast<const unsigned char *>(message) + ACFG_TLV_MSG_LEN_OFFSET,
              sizeof len);
  return len;
}

uintptr_t msg_magic(const void *message) {
  uintptr_t magic;
  std::memcpy(&magic, static_cast<const unsigned char *>(message) + ACFG_TLV_MSG_MAGIC_OFFSET,
              sizeof magic);
  return magic;
}

Bytes saved_message(const void *rxh) {
  // The message lies behind ACFG_TLV_COPY_ROOM bytes, and its own length word sets where the copy
  // ends.
  const auto *msg = static_cast<const unsigned char *>(rxh) + ACFG_TLV_COPY_ROOM;
  return Bytes(msg, msg + msg_len(msg));
}

void add_commands(acfg_tlv_hdl *hdl, const std::vector<std::pair<uint32_t, std::string>> &cmds) {
  for (const auto &[depth, text] : cmds)
    ASSERT_EQ(cli_tx_cmd_add(cli_rx_tx_get(hdl), depth, text.c_str()), 0) << text;
}

// The tx message must be short of len by at least 12 bytes and by a multiple of 4, or the
// subtraction wraps or the check fails. From 40 to 100 bytes, n is 51 and the record takes 8 + 52
// = 60.
void fill_to(acfg_tlv_hdl *hdl, uint32_t len) {
  // A record of 8 header bytes and the text with its NUL, padded: a text of n characters
  // with n + 1 a multiple of 4 takes exactly 8 + n + 1 bytes.
  const uint32_t n = len - tx_size(hdl) - 8 - 1;
  ASSERT_EQ((n + 1) % 4, 0u);
  add_commands(hdl, {{0, std::string(n, 'c')}});
  ASSERT_EQ(tx_size(hdl), len);
}

void RenderTest::SetUp() {
  TreeTest::SetUp();
  spy = RenderSpy{};
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  slot_ = acfg_tlv_hdl_init();
  ASSERT_NE(slot_, nullptr);
}

void RenderTest::TearDown() {
  // An allocation failure still armed by the test must not hit the clean-up that follows.
  failalloc::disarm();
  acfg_tlv_hdl_delete(slot_);
  TreeTest::TearDown();
  if (cli_out_str != nullptr) g_string_free(cli_out_str, TRUE);
  cli_out_str = nullptr;
  cli_tlv_vars_reset();
}

std::string RenderTest::add_tree(const std::string &name) {
  add_commands(slot_, {{0, "router " + name}, {1, "area 0"}, {2, "network any"}});
  return "router " + name + "\n  area 0\n    network any\n";
}

std::string RenderTest::out_str() const {
  return cli_out_str != nullptr ? std::string(cli_out_str->str, cli_out_str->len) : "(null)";
}

}  // namespace acfg_test

using acfg_test::spy;

extern "C" {

ACFG_TEST_INTERPOSE int cli_show_run_opt_cr(const void *message, uint32_t option) {
  ++spy.calls;
  spy.option = option;
  spy.debug_flags = cli_debug_flags;
  spy.copy_address = reinterpret_cast<uintptr_t>(message);
  const auto *bytes = static_cast<const unsigned char *>(message);
  const uint32_t len = acfg_test::msg_len(bytes + CLI_RX_HDR_LEN);
  // Copied before the real renderer runs, so the test sees the bytes as they were passed.
  spy.copy.assign(bytes, bytes + CLI_RX_HDR_LEN + len);
  if (spy.leave_null) {
    // Text from an earlier rendering is freed first, as setting the pointer to null would leak it.
    if (cli_out_str != nullptr) g_string_free(cli_out_str, TRUE);
    cli_out_str = nullptr;
    return -1;
  }
  static const auto real =
      acfg_test::next_definition<int (*)(const void *, uint32_t)>("cli_show_run_opt_cr");
  return real(message, option);
}

ACFG_TEST_INTERPOSE void *cli_rsp_init(const void *request, void *block, uint32_t size) {
  if (spy.fail_rsp_init) return nullptr;
  static const auto real =
      acfg_test::next_definition<void *(*)(const void *, void *, uint32_t)>("cli_rsp_init");
  return real(request, block, size);
}

}  // extern "C"
