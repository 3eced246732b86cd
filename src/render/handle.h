// The command handle record and the blocks derived from a command message.
//
// A handle is a receive header followed by a message area, exactly as the command-line
// library lays out a received message (platform/cli.h gives every offset on both ABIs).
// Three blocks are derived from a tx message: the render copy handed to the renderer (a
// receive header and the message, localised), the saved copy kept in an element and the
// message entry copy kept per interface (room of ACFG_TLV_COPY_ROOM bytes and the
// message, never localised). Each operation below is the one place that does its job.
#ifndef ACFG_SRC_RENDER_HANDLE_H
#define ACFG_SRC_RENDER_HANDLE_H

#include <cstdint>

#include "acfg/render.h"
#include "platform/cli.h"

struct acfg_tlv_hdl {
  cli_rx_hdr rx;
  cli_msg_hdr msg;
  uint8_t msg_tail[32];  // the rest of the 216-byte message area
};

static_assert(offsetof(acfg_tlv_hdl, msg) == CLI_RX_HDR_LEN);
static_assert(sizeof(acfg_tlv_hdl) == 260 + 4 * CLI_ADDR_GROWTH);
static_assert(ACFG_TLV_MSG_LEN_OFFSET == offsetof(cli_msg_hdr, length));
static_assert(ACFG_TLV_MSG_MAGIC_OFFSET == offsetof(cli_msg_hdr, magic));
static_assert(ACFG_TLV_MAGIC == CLI_MAGIC);
static_assert(ACFG_TLV_TX_SIZE <= CLI_TX_BLOCK_MAX);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(acfg_tlv_hdl) == 260);
static_assert(sizeof(cli_rx_hdr) == 44);
static_assert(offsetof(cli_rx_hdr, queue) == 36);
static_assert(offsetof(cli_rx_hdr, tx) == 40);
static_assert(offsetof(cli_tx_hdr, start) == 40);
static_assert(offsetof(cli_tx_hdr, end) == 48);
static_assert(sizeof(cli_tx_hdr) == 60);
static_assert(offsetof(cli_msg_hdr, sub_off) == 176);
static_assert(ACFG_TLV_COPY_ROOM == sizeof(cli_rx_hdr));
#endif

namespace acfg {

// Bytes of a render copy: a receive header and the len message bytes.
constexpr uint32_t render_copy_size(uint32_t len) {
  return CLI_RX_HDR_LEN + len;
}

// Bounds of a tx message: the smallest holds every word this library reads or writes,
// up to and with word 176, the sub-block offset (180 bytes on 32-bit, 184 on 64-bit; the
// stand-in's own header is longer); the largest is what a tx block holds.
constexpr uint32_t kTxMessageMin = offsetof(cli_msg_hdr, sub_off) + sizeof(uint32_t);
constexpr uint32_t kTxMessageMax = ACFG_TLV_TX_SIZE - CLI_TX_HDR_LEN;
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(kTxMessageMin == 180);
#endif

// Largest render copy: the largest message a tx block holds.
constexpr uint32_t kRenderCopyMax = render_copy_size(kTxMessageMax);

// The tx message of the handle's tx block.
cli_msg_hdr *tx_message(acfg_tlv_hdl *hdl);

// Stamps the handle's tx message for sending (type, length, the cleared words, magic) and
// returns its length; 0, with nothing written, when the tx positions do not describe a
// message of kTxMessageMin to kTxMessageMax bytes.
uint32_t tx_stamp(acfg_tlv_hdl *hdl);

// Localises a receive header and the message behind it: each magic word gains the address
// of its own record.
void localise(cli_rx_hdr *rx);

// Fills buffer (render_copy_size(len) bytes, 16-byte aligned) with a render copy of the
// len-byte message: a zero receive header without tx handle, the message, localised.
void render_copy_fill(void *buffer, const void *message, uint32_t len);

// A heap copy of the len-byte message behind ACFG_TLV_COPY_ROOM zero bytes, or null when
// it cannot be allocated. Saved copies and message entry copies are both made here; the
// readers of both are in render/cmd_msg.h.
void *copy_with_room(const void *message, uint32_t len);

// Renders the len-byte message for the trace only, through a heap render copy, and traces
// its text as "TLV_2_STR". ACFG_E_NOMEM when the render copy cannot be allocated.
uint32_t trace_rendering(const void *message, uint32_t len);

}  // namespace acfg

#endif
