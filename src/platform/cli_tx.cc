// Command-line library stand-in: tx handles and the commands a service adds to them.
#include <cerrno>
#include <cstring>

#include "platform/cli.h"
#include "util/address.h"

// Builds a response in a block the caller supplies and appends command records to it. cli_rsp_init
// must run first: it lays a tx header and a message header into the block, and cli_tx_cmd_add
// relies on the end address, capacity and last depth kept there. Each successful add moves the end
// and rewrites the message length, so the block holds a complete message between calls.
uintptr_t cli_queue = 0;

namespace {

cli_tx_hdr *tx_hdr(void *block) {
  return static_cast<cli_tx_hdr *>(block);
}

cli_msg_hdr *tx_msg(void *block) {
  return reinterpret_cast<cli_msg_hdr *>(static_cast<unsigned char *>(block) + CLI_TX_HDR_LEN);
}

}  // namespace

void *cli_rsp_init(const void *request, void *block, uint32_t size) {
  if (request == nullptr || block == nullptr || size < CLI_TX_HDR_LEN + CLI_MSG_HDR_LEN ||
      size > CLI_TX_BLOCK_MAX) {
    errno = EINVAL;
    return nullptr;
  }
  const auto *request_msg = reinterpret_cast<const cli_msg_hdr *>(
      static_cast<const unsigned char *>(request) + CLI_RX_HDR_LEN);
  std::memset(block, 0, CLI_TX_HDR_LEN + CLI_MSG_HDR_LEN);
  cli_tx_hdr *const hdr = tx_hdr(block);
  cli_msg_hdr *const msg = tx_msg(block);
  hdr->start = acfg::address(msg);
  hdr->end = hdr->start + CLI_MSG_HDR_LEN;
  hdr->capacity = size;
  hdr->last_depth = CLI_DEPTH_NONE;
  msg->id = request_msg->id;
  msg->length = CLI_MSG_HDR_LEN;
  msg->type = CLI_MSG_TYPE_RSP;
  msg->magic = CLI_MAGIC;
  msg->sub_off = offsetof(cli_msg_hdr, session);
  return block;
}

void *cli_rx_tx_get(const void *rx) {
  if (rx == nullptr) return nullptr;
  return reinterpret_cast<void *>(static_cast<const cli_rx_hdr *>(rx)->tx);
}

int cli_tx_cmd_add(void *tx, uint32_t depth, const char *text) {
  if (tx == nullptr || text == nullptr) {
    errno = EINVAL;
    return -1;
  }
  cli_tx_hdr *const hdr = tx_hdr(tx);
  const size_t n = std::strlen(text);
  if (!cli_cmd_text_ok(text, n) || !cli_cmd_depth_ok(hdr->last_depth, depth) ||
      hdr->end < hdr->start) {
    errno = EINVAL;
    return -1;
  }
  const size_t rec_len = sizeof(cli_cmd_rec) + ((n + 1 + 3) & ~size_t{3});
  const uintptr_t limit = acfg::address(tx) + hdr->capacity;
  if (hdr->end > limit || rec_len > limit - hdr->end) {
    errno = ENOSPC;
    return -1;
  }
  auto *const rec = reinterpret_cast<cli_cmd_rec *>(hdr->end);
  std::memset(rec, 0, rec_len);
  rec->rec_len = static_cast<uint32_t>(rec_len);
  rec->depth = depth;
  std::memcpy(rec->text, text, n);
  hdr->end += rec_len;
  hdr->last_depth = depth;
  tx_msg(tx)->length = static_cast<uint32_t>(hdr->end - hdr->start);
  return 0;
}
