// Command handles: creation, release, stamping and the copies made of a tx message.
#include "render/handle.h"

#include <cstdlib>
#include <cstring>

#include "acfg/trace.h"
#include "render/cmd_msg.h"
#include "trace/trace.h"
#include "util/address.h"

namespace {

cli_tx_hdr *tx_block(acfg_tlv_hdl *hdl) {
  return reinterpret_cast<cli_tx_hdr *>(hdl->rx.tx);
}

// Word 4 of the sub-block that word 176 (sub_off) of a message points to, when the
// message's first limit bytes are readable and hold it; null when it points past them.
unsigned char *session_word(void *message, uint32_t limit) {
  auto *const bytes = static_cast<unsigned char *>(message);
  const uint32_t off = static_cast<const cli_msg_hdr *>(message)->sub_off;
  if (off > limit || limit - off < 8) return nullptr;
  return bytes + off + 4;
}

// True when a block of room + len bytes can be sized; false only where size_t is 32 bits.
bool sizable(uint32_t room, uint32_t len) {
  return size_t{len} <= SIZE_MAX - room;
}

}  // namespace

namespace acfg {

cli_msg_hdr *tx_message(acfg_tlv_hdl *hdl) {
  return reinterpret_cast<cli_msg_hdr *>(reinterpret_cast<unsigned char *>(tx_block(hdl)) +
                                         CLI_TX_HDR_LEN);
}

uint32_t tx_stamp(acfg_tlv_hdl *hdl) {
  const cli_tx_hdr *const tx = tx_block(hdl);
  if (tx->end < tx->start) return 0;
  const uintptr_t len = tx->end - tx->start;
  if (len < kTxMessageMin || len > kTxMessageMax) return 0;
  cli_msg_hdr *const msg = tx_message(hdl);
  msg->type = CLI_MSG_TYPE_RSP;
  msg->length = static_cast<uint32_t>(len);
  msg->error = 0;
  msg->read_pos = 0;
  msg->magic = ACFG_TLV_MAGIC;
  return msg->length;
}

void localise(cli_rx_hdr *rx) {
  rx->magic = acfg::address(rx) + ACFG_TLV_MAGIC;
  auto *const msg = reinterpret_cast<cli_msg_hdr *>(rx + 1);
  msg->magic += acfg::address(msg);
}

void render_copy_fill(void *buffer, const void *message, uint32_t len) {
  auto *const rx = static_cast<cli_rx_hdr *>(buffer);
  std::memset(rx, 0, sizeof *rx);
  std::memcpy(rx + 1, message, len);
  localise(rx);
}

void *copy_with_room(const void *message, uint32_t len) {
  if (!sizable(ACFG_TLV_COPY_ROOM, len)) return nullptr;
  void *const copy = std::malloc(size_t{ACFG_TLV_COPY_ROOM} + len);
  if (copy == nullptr) return nullptr;
  std::memset(copy, 0, ACFG_TLV_COPY_ROOM);
  std::memcpy(cmd_msg::copy_message(copy), message, len);
  return copy;
}

uint32_t trace_rendering(const void *message, uint32_t len) {
  if (!sizable(CLI_RX_HDR_LEN, len)) return ACFG_E_NOMEM;
  // malloc aligns to 16 bytes on both ABIs' C libraries, as the renderer expects.
  void *const copy = std::malloc(size_t{CLI_RX_HDR_LEN} + len);
  if (copy == nullptr) return ACFG_E_NOMEM;
  render_copy_fill(copy, message, len);
  cli_show_run_opt(copy);
  cli_sr_cmds_cleanup();
  std::free(copy);
  if (cli_out_str != nullptr)
    acfg_trace("TLV_2_STR %s\n", cli_out_str->str);
  else
    acfg_trace("ACFG: g_clistr is null\n");
  return ACFG_OK;
}

}  // namespace acfg

acfg_tlv_hdl *acfg_tlv_hdl_init(void) {
  auto *const hdl = static_cast<acfg_tlv_hdl *>(std::calloc(1, sizeof(acfg_tlv_hdl)));
  if (hdl == nullptr) {
    acfg_trace(" ERROR: could not malloc for rx handle\n");
    return nullptr;
  }
  acfg::localise(&hdl->rx);
  hdl->rx.queue = cli_queue;
  // Cleared, so that tx positions that run past what a generator wrote can never hand
  // stale heap bytes to the renderer or to another process.
  void *const block = std::calloc(1, ACFG_TLV_TX_SIZE);
  if (block == nullptr) {
    acfg_trace(" ERROR: can't get handle for acfg request\n");
    std::free(hdl);
    return nullptr;
  }
  hdl->rx.tx = reinterpret_cast<uintptr_t>(cli_rsp_init(hdl, block, ACFG_TLV_TX_SIZE));
  if (hdl->rx.tx == 0) {
    acfg_trace(" ERROR: could not malloc for tx handle\n");
    std::free(block);
    std::free(hdl);
    return nullptr;
  }
  cli_msg_hdr *const tx_msg = acfg::tx_message(hdl);
  // The tx message answers within the session of the request it was made for. Each
  // message's word 176 places its sub-block: the request's anywhere in the handle's
  // message area, the tx message's anywhere in the tx block behind the message's start.
  const unsigned char *const from = session_word(&hdl->msg, sizeof hdl->msg + sizeof hdl->msg_tail);
  unsigned char *const to = session_word(tx_msg, acfg::kTxMessageMax);
  if (from != nullptr && to != nullptr) std::memcpy(to, from, sizeof(uint32_t));
  tx_msg->read_pos = 0;
  tx_msg->frag_count = 1;
  return hdl;
}

void acfg_tlv_hdl_delete(acfg_tlv_hdl *hdl) {
  if (hdl == nullptr) return;
  if (hdl->rx.tx != 0) {
    std::free(reinterpret_cast<void *>(hdl->rx.tx));
    hdl->rx.tx = 0;
  }
  std::free(hdl);
}
