// Command-line library stand-in: the show-running renderer and its process-wide state.
//
// A rendering first checks the whole message and collects its commands into cli_sr_cmds,
// then writes the text, so a malformed message yields no text at all rather than part of
// one. Every read stays inside the message's length word, which is itself bounded.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cli.h"
#include "util/address.h"

uint32_t cli_debug_flags = 0;
GString *cli_out_str = nullptr;
cli_sr_cmd *cli_sr_cmds = nullptr;
uint32_t cli_sr_cmds_count = 0;
cli_tlv_state cli_tlv_vars = {0, 0};

namespace {

int refuse(int e) {
  errno = e;
  return -1;
}

// Collects the command records of the len-byte message msg into cli_sr_cmds. 0, or the
// errno value that refuses the message.
int collect_commands(const unsigned char *msg, uint32_t len) {
  const uint32_t room = (len - CLI_MSG_HDR_LEN) / CLI_CMD_REC_MIN;
  if (room != 0) {
    cli_sr_cmds = static_cast<cli_sr_cmd *>(std::malloc(room * sizeof(cli_sr_cmd)));
    if (cli_sr_cmds == nullptr) return ENOMEM;
  }
  uint32_t prev = CLI_DEPTH_NONE;
  for (uint32_t pos = CLI_MSG_HDR_LEN; pos < len;) {
    const uint32_t left = len - pos;
    if (left < CLI_CMD_REC_MIN) return EBADMSG;
    const auto *rec = reinterpret_cast<const cli_cmd_rec *>(msg + pos);
    const uint32_t rec_len = rec->rec_len;
    if (rec_len < CLI_CMD_REC_MIN || rec_len % 4 != 0 || rec_len > left) return EBADMSG;
    const size_t text_room = rec_len - sizeof(cli_cmd_rec);
    const void *nul = std::memchr(rec->text, '\0', text_room);
    if (nul == nullptr) return EBADMSG;
    const size_t n = static_cast<size_t>(static_cast<const char *>(nul) - rec->text);
    if (!cli_cmd_text_ok(rec->text, n) || !cli_cmd_depth_ok(prev, rec->depth)) return EBADMSG;
    cli_sr_cmds[cli_sr_cmds_count++] = cli_sr_cmd{rec->depth, rec->text};
    prev = rec->depth;
    pos += rec_len;
  }
  return 0;
}

GString *format_commands(uint32_t option) {
  GString *out = g_string_new("");
  for (uint32_t i = 0; i < cli_sr_cmds_count; ++i) {
    const cli_sr_cmd &cmd = cli_sr_cmds[i];
    if ((option & CLI_SR_OPT_SEPARATE) != 0 && cmd.depth == 0 && i != 0)
      g_string_append(out, "!\n");
    for (uint32_t d = 0; d < cmd.depth; ++d) g_string_append(out, "  ");
    g_string_append(out, cmd.text);
    g_string_append_c(out, '\n');
    if ((cli_debug_flags & CLI_DEBUG_RENDER) != 0)
      std::fprintf(stderr, "cli: render depth %u: %s\n", cmd.depth, cmd.text);
  }
  return out;
}

}  // namespace

int cli_show_run_opt_cr(const void *message, uint32_t option) {
  if (cli_out_str != nullptr) g_string_free(cli_out_str, TRUE);
  cli_out_str = nullptr;
  cli_sr_cmds_cleanup();
  if (message == nullptr) return refuse(EINVAL);
  const auto *rx = static_cast<const cli_rx_hdr *>(message);
  const auto *msg = reinterpret_cast<const cli_msg_hdr *>(rx + 1);
  if (rx->magic != acfg::address(rx) + CLI_MAGIC || msg->magic != acfg::address(msg) + CLI_MAGIC)
    return refuse(EBADMSG);
  const uint32_t len = msg->length;
  if (len < CLI_MSG_HDR_LEN || len > CLI_MSG_MAX) return refuse(EBADMSG);
  const int e = collect_commands(reinterpret_cast<const unsigned char *>(msg), len);
  if (e != 0) {
    cli_sr_cmds_cleanup();
    return refuse(e);
  }
  cli_out_str = format_commands(option);
  ++cli_tlv_vars.renderings;
  return 0;
}

int cli_show_run_opt(const void *message) {
  return cli_show_run_opt_cr(message, 0);
}

void cli_sr_cmds_cleanup(void) {
  std::free(cli_sr_cmds);
  cli_sr_cmds = nullptr;
  cli_sr_cmds_count = 0;
}

void cli_tlv_vars_init(void) {
  cli_tlv_vars = cli_tlv_state{1, 0};
}

void cli_tlv_vars_reset(void) {
  cli_tlv_vars = cli_tlv_state{0, 0};
}
