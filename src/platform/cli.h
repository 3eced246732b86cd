/* Command-line library (stand-in): command messages, tx handles and show-running rendering.
 *
 * A command message carries a parsed command tree: a fixed message header followed by one
 * command record per command, in configuration order, each with its depth in the tree. A
 * service answers a received message (the request) with a tx message that it builds in a
 * tx handle: cli_rsp_init() lays a caller's block out as a tx handle, cli_tx_cmd_add()
 * appends commands. The show-running renderer turns a received message into indented
 * configuration text in cli_out_str.
 *
 * Address words. Some words hold addresses: receive header words magic, queue and tx,
 * message word magic, tx header words start and end. They are uintptr_t: 4 bytes on a
 * 32-bit build, 8 bytes on a 64-bit build, where every later offset of the same record
 * moves up by 4 for each widened word before it. All other words are 32-bit, host byte
 * order. The records are packed with 4-byte alignment, so they may sit at any multiple of
 * 4 inside a block. Offsets below read "32-bit / 64-bit".
 *
 * Receive header (cli_rx_hdr), in front of every received message:
 *   0 / 0     magic   address word: the header's own address + CLI_MAGIC, modulo the word
 *   4 / 8     32 bytes reserved
 *   36 / 40   queue   address word: the command queue the message came from
 *   40 / 48   tx      address word: the tx handle answering the message, 0 when none
 *   size 44 / 56; the message follows directly.
 *
 * Message header (cli_msg_hdr):
 *   0         id           correlation number; a tx message takes its request's id
 *   4         length       bytes of the whole message, from its first byte
 *   8         type         CLI_MSG_TYPE_REQ or CLI_MSG_TYPE_RSP
 *   12        32 bytes reserved
 *   44        debug_flags  the sender's debug word for the renderer (cli_debug_flags)
 *   48        frag_count   messages the response spans: 1 for a new tx message
 *   52        error        error of the command, 0 when none
 *   56        read_pos     renderer's resume position, 0 to start from the first command
 *   60 / 60   magic        address word: CLI_MAGIC while a message is built and sent; a
 *                          received copy is localised by adding its own address
 *   64 / 68   96 bytes reserved
 *   160 / 164 session      sub-block of 4 words: flags, session id, 2 reserved
 *   176 / 180 sub_off      offset of the session sub-block from the message's first byte
 *   180 / 184 4 bytes reserved
 *   size 184 / 188 (CLI_MSG_HDR_LEN); command records follow up to the length word.
 *
 * Command record, at a multiple of 4 after the header:
 *   0         rec_len      bytes of the record, header and padding included; a multiple
 *                          of 4, at least CLI_CMD_REC_MIN
 *   4         depth        0 for a top-level command; at most one more than the depth of
 *                          the previous command (the first command has depth 0), at most
 *                          CLI_DEPTH_MAX
 *   8         text         the command, NUL-terminated, no newline, not empty
 *   then zero padding to rec_len
 *
 * Tx handle (cli_tx_hdr), the block that cli_rsp_init() lays out:
 *   0         40 bytes reserved
 *   40 / 40   start        address word: first byte of the tx message (block + CLI_TX_HDR_LEN)
 *   44 / 48   4 bytes reserved
 *   48 / 52   end          address word: one past the last byte of the tx message; end -
 *                          start is the tx message's size and grows as commands are added
 *   52 / 60   capacity     size of the whole block in bytes
 *   56 / 64   last_depth   depth of the last command added, CLI_DEPTH_NONE before the first
 *   size 60 / 68 (CLI_TX_HDR_LEN); the tx message follows.
 *
 * Operations that fail return -1 with errno set, or null; none of them aborts. Rendering
 * uses process-wide state (cli_out_str, cli_sr_cmds, cli_tlv_vars): one at a time. */
#ifndef ACFG_PLATFORM_CLI_H
#define ACFG_PLATFORM_CLI_H

#include <assert.h>
#include <glib.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CLI_MAGIC 0x1ABCDu
#define CLI_MSG_TYPE_REQ 1u
#define CLI_MSG_TYPE_RSP 2u
#define CLI_DEPTH_MAX 127u
#define CLI_DEPTH_NONE 0xFFFFFFFFu
/* Largest tx block cli_rsp_init() lays out, and so the largest message a tx handle holds. */
#define CLI_TX_BLOCK_MAX 60000u
/* cli_show_run_opt_cr() option: a line "!" between top-level sections, that is before
 * every top-level command but the first. Other option bits are ignored. */
#define CLI_SR_OPT_SEPARATE 0x1u
/* cli_debug_flags bit: the renderer writes each command it renders to standard error. */
#define CLI_DEBUG_RENDER 0x1u

typedef struct __attribute__((packed, aligned(4))) cli_rx_hdr {
  uintptr_t magic;
  uint8_t reserved[32];
  uintptr_t queue;
  uintptr_t tx;
} cli_rx_hdr;

typedef struct __attribute__((packed, aligned(4))) cli_session_blk {
  uint32_t flags;
  uint32_t session_id;
  uint32_t reserved[2];
} cli_session_blk;

typedef struct __attribute__((packed, aligned(4))) cli_msg_hdr {
  uint32_t id;
  uint32_t length;
  uint32_t type;
  uint8_t reserved12[32];
  uint32_t debug_flags;
  uint32_t frag_count;
  uint32_t error;
  uint32_t read_pos;
  uintptr_t magic;
  uint8_t reserved_mid[96];
  cli_session_blk session;
  uint32_t sub_off;
  uint32_t reserved_end;
} cli_msg_hdr;

typedef struct __attribute__((packed, aligned(4))) cli_cmd_rec {
  uint32_t rec_len;
  uint32_t depth;
  char text[];
} cli_cmd_rec;

typedef struct __attribute__((packed, aligned(4))) cli_tx_hdr {
  uint8_t reserved[40];
  uintptr_t start;
  uint32_t reserved44;
  uintptr_t end;
  uint32_t capacity;
  uint32_t last_depth;
} cli_tx_hdr;

#define CLI_RX_HDR_LEN ((uint32_t)sizeof(cli_rx_hdr))
#define CLI_MSG_HDR_LEN ((uint32_t)sizeof(cli_msg_hdr))
#define CLI_TX_HDR_LEN ((uint32_t)sizeof(cli_tx_hdr))
#define CLI_CMD_REC_MIN 12u
/* Largest message: what a tx block of CLI_TX_BLOCK_MAX bytes holds behind its header. */
#define CLI_MSG_MAX (CLI_TX_BLOCK_MAX - CLI_TX_HDR_LEN)

#define CLI_ADDR_GROWTH (sizeof(uintptr_t) - 4u) /* 0 on 32-bit, 4 on 64-bit */
#define CLI_LAYOUT_CHECK(cond) static_assert(cond, #cond)
CLI_LAYOUT_CHECK(offsetof(cli_rx_hdr, queue) == 36 + CLI_ADDR_GROWTH);
CLI_LAYOUT_CHECK(offsetof(cli_rx_hdr, tx) == 40 + 2 * CLI_ADDR_GROWTH);
CLI_LAYOUT_CHECK(sizeof(cli_rx_hdr) == 44 + 3 * CLI_ADDR_GROWTH);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, length) == 4);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, type) == 8);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, debug_flags) == 44);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, frag_count) == 48);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, error) == 52);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, read_pos) == 56);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, magic) == 60);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, session) == 160 + CLI_ADDR_GROWTH);
CLI_LAYOUT_CHECK(offsetof(cli_msg_hdr, sub_off) == 176 + CLI_ADDR_GROWTH);
CLI_LAYOUT_CHECK(sizeof(cli_msg_hdr) == 184 + CLI_ADDR_GROWTH);
CLI_LAYOUT_CHECK(offsetof(cli_session_blk, session_id) == 4);
CLI_LAYOUT_CHECK(sizeof(cli_cmd_rec) == 8);
CLI_LAYOUT_CHECK(offsetof(cli_tx_hdr, start) == 40);
CLI_LAYOUT_CHECK(offsetof(cli_tx_hdr, end) == 48 + CLI_ADDR_GROWTH);
CLI_LAYOUT_CHECK(sizeof(cli_tx_hdr) == 60 + 2 * CLI_ADDR_GROWTH);
#undef CLI_LAYOUT_CHECK

/* The tree rule of command records: depth at most CLI_DEPTH_MAX and at most one more than
 * the depth of the previous command (prev, CLI_DEPTH_NONE for the first, which must be 0). */
static inline int cli_cmd_depth_ok(uint32_t prev, uint32_t depth) {
  if (depth > CLI_DEPTH_MAX) return 0;
  return prev == CLI_DEPTH_NONE ? depth == 0 : depth <= prev + 1;
}

/* The text rule of command records: not empty, no newline (n: length without the NUL). */
static inline int cli_cmd_text_ok(const char *text, size_t n) {
  return n != 0 && memchr(text, '\n', n) == NULL;
}

/* ---- Tx handles ---------------------------------------------------------------------- */

/* Command queue of this service, copied into the receive header of messages it builds. */
extern uintptr_t cli_queue;

/* Lays block (size bytes, CLI_TX_HDR_LEN + CLI_MSG_HDR_LEN to CLI_TX_BLOCK_MAX) out as a tx
 * handle answering request (a receive header and its message): a zero tx header with start
 * and end around an empty tx message (its header only), capacity size, last_depth
 * CLI_DEPTH_NONE; a zero tx message of type CLI_MSG_TYPE_RSP with the request's id, magic
 * CLI_MAGIC and sub_off naming its session sub-block. Returns block; null with errno
 * EINVAL for a null request or block or a size out of range. */
void *cli_rsp_init(const void *request, void *block, uint32_t size);

/* The tx handle of a received message (receive header word tx), or null. */
void *cli_rx_tx_get(const void *rx);

/* Appends command text at depth to the tx message of tx and advances its end position.
 * 0; -1 with errno EINVAL for a null tx or text, an empty text or one holding a newline, a
 * depth above CLI_DEPTH_MAX or more than one deeper than the previous command (the first
 * must be 0), a tx handle whose end lies before its start; ENOSPC when the record does not
 * fit in the block. Nothing changes on failure. */
int cli_tx_cmd_add(void *tx, uint32_t depth, const char *text);

/* ---- Show-running rendering ---------------------------------------------------------- */

/* Debug word of the renderer (CLI_DEBUG_RENDER); callers set it before each rendering. */
extern uint32_t cli_debug_flags;

/* Text of the last rendering: null before the first and after a refused one. */
extern GString *cli_out_str;

/* One parsed command of the last rendering; text points into the rendered message. */
typedef struct cli_sr_cmd {
  uint32_t depth;
  const char *text;
} cli_sr_cmd;

/* Commands of the last rendering, kept until cli_sr_cmds_cleanup(). */
extern cli_sr_cmd *cli_sr_cmds;
extern uint32_t cli_sr_cmds_count;

/* Renders the command tree of message (the address of its receive header) as show-running
 * text: one line per command, two blanks per depth, each line ending in "\n"; option as
 * CLI_SR_OPT_SEPARATE says. The previous cli_out_str is released first. The message must
 * be localised (both magic words hold their own address + CLI_MAGIC), its length must lie
 * between CLI_MSG_HDR_LEN and CLI_MSG_MAX and its records must be well formed; nothing
 * beyond the length word is read. 0 with cli_out_str holding the text (empty for no
 * commands) and cli_sr_cmds the commands; -1 with errno EBADMSG for a refused message
 * (EINVAL for a null one, ENOMEM when the command list cannot be allocated), cli_out_str
 * then null. */
int cli_show_run_opt_cr(const void *message, uint32_t option);

/* cli_show_run_opt_cr(message, 0). */
int cli_show_run_opt(const void *message);

/* Releases the command list of the last rendering; cli_out_str stays. */
void cli_sr_cmds_cleanup(void);

/* TLV state of one rendering operation: active between cli_tlv_vars_init() and
 * cli_tlv_vars_reset(); renderings counts the renderings done meanwhile. */
typedef struct cli_tlv_state {
  uint32_t active;
  uint32_t renderings;
} cli_tlv_state;

extern cli_tlv_state cli_tlv_vars;

/* Starts an operation: active 1, renderings 0. */
void cli_tlv_vars_init(void);
/* Ends it: active 0, renderings 0. */
void cli_tlv_vars_reset(void);

#ifdef __cplusplus
}
#endif

#endif
