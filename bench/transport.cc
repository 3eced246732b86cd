// Benchmark transports: the msg_send stand-in and the receiving peer process.
#include "transport.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "clock.h"

namespace acfg_bench {

namespace {

using SendFn = int (*)(msg_handle_t *, uint32_t, uint32_t, uint32_t, const void *, uint32_t, void *,
                       const msg_t *, const uint32_t *);

// Each msg_send call in this process reads it. A forked child gets its own copy, so a later
// send_mode_set in the parent does not reach the peer.
SendMode mode = SendMode::kForward;
double last_chunk_at = 0;

SendFn platform_send() {
  // RTLD_NEXT searches the libraries after this executable; an ordinary lookup would find the
  // msg_send defined below, and forwarding would call itself without end. The static keeps the
  // lookup to one.
  static const auto fn = reinterpret_cast<SendFn>(dlsym(RTLD_NEXT, "msg_send"));
  return fn;
}

constexpr uint32_t kResponderSap = 3101, kPeerSap = 3102;
// Ready and ack travel from the peer to the responder, stop the other way.
constexpr uint32_t kOpcReady = 1, kOpcAck = 2, kOpcStop = 3;
constexpr int kWaitMs = 30000;

int send_word(msg_handle_t *h, uint32_t sap, uint32_t opcode, uint32_t word) {
  return msg_send(h, MSG_NODE_LOCAL, sap, opcode, &word, sizeof word, nullptr, nullptr, nullptr);
}

// The peer: reassembles every response and answers each body with an acknowledgement
// that carries the reassembly's status.
[[noreturn]] void peer_main() {
  // The fork copies the parent's mode; under kDiscard or kCapture the ready and ack words would
  // never leave this process.
  mode = SendMode::kForward;
  msg_handle_t *h = msg_open(kPeerSap);
  if (h == nullptr) _exit(1);
  // Sent only once the peer's SAP is open, so a parent that has seen it can start sending
  // responses.
  send_word(h, kResponderSap, kOpcReady, 0);
  acfg_rsp_reasm r;
  acfg_rsp_reasm_init(&r, 0);
  for (;;) {
    msg_t *m = msg_recv(h, -1);
    if (m == nullptr) continue;
    const uint32_t opcode = msg_opcode_get(m);
    if (opcode == kOpcStop) _exit(0);
    uint32_t status = acfg_rsp_reasm_chunk_add(&r, opcode, msg_payload_get(m), msg_payload_size(m));
    msg_free(m);
    const uint8_t *body = nullptr;
    uint32_t size = 0;
    if (status == ACFG_OK) status = acfg_rsp_reasm_body_get(&r, &body, &size);
    // More chunks are due, so nothing is acknowledged yet. Any other status, a rejected chunk
    // included, ends this body: it is reported and a fresh reassembly starts.
    if (status == ACFG_E_RSP_INCOMPLETE) continue;
    send_word(h, kResponderSap, kOpcAck, status);
    acfg_rsp_reasm_cleanup(&r);
    acfg_rsp_reasm_init(&r, 0);
  }
}

// The next message of opcode on h, within the wait; its first word in *word.
bool word_received(msg_handle_t *h, uint32_t opcode, uint32_t *word) {
  // Consumes one message whatever its opcode; a mismatch or a short payload gives false and leaves
  // *word as it was.
  msg_t *m = msg_recv(h, kWaitMs);
  if (m == nullptr) return false;
  const bool ok = msg_opcode_get(m) == opcode && msg_payload_size(m) >= sizeof *word;
  if (ok) std::memcpy(word, msg_payload_get(m), sizeof *word);
  msg_free(m);
  return ok;
}

}  // namespace

void send_mode_set(SendMode m) {
  mode = m;
}

double last_chunk_ns() {
  return last_chunk_at;
}

std::vector<std::vector<uint8_t>> &captured_payloads() {
  static std::vector<std::vector<uint8_t>> payloads;
  return payloads;
}

msg_t *request_new(uint32_t reply_sap) {
  acfg_req_payload payload{};
  payload.reply_sap = reply_sap;
  return msg_create(ACFG_OPC_REQUEST, reply_sap, &payload, sizeof payload);
}

Peer::Peer() {
  handle_ = msg_open(kResponderSap);
  if (handle_ == nullptr) return;
  // Empties the stdio buffers first, so that the child does not start with a copy of the parent's
  // pending output.
  std::fflush(nullptr);
  child_ = fork();
  if (child_ == 0) peer_main();
  uint32_t word = 0;
  request_ = request_new(kPeerSap);
  // A failed fork or request skips the wait, which could otherwise last the full kWaitMs.
  ready_ = child_ > 0 && request_ != nullptr && word_received(handle_, kOpcReady, &word);
}

Peer::~Peer() {
  if (child_ > 0) {
    // The peer loops until it gets this word; waitpid then blocks until it has exited and reaps
    // it.
    send_word(handle_, kPeerSap, kOpcStop, 0);
    waitpid(child_, nullptr, 0);
  }
  msg_free(request_);
  msg_close(handle_);
}

bool Peer::body_acknowledged() {
  uint32_t status = 1;
  // Each call uses up one acknowledgement, so call it once per response sent.
  return word_received(handle_, kOpcAck, &status) && status == ACFG_OK;
}

}  // namespace acfg_bench

// Takes the platform's place for the library (and for this executable).
extern "C" int msg_send(msg_handle_t *handle, uint32_t node, uint32_t sap, uint32_t opcode,
                        const void *data, uint32_t length, void *transport_arg,
                        const msg_t *reply_to, const uint32_t *options) {
  using acfg_bench::SendMode;
  switch (acfg_bench::mode) {
    case SendMode::kDiscard:
      // Byte 0 of the chunk header is is_last.
      if (length >= ACFG_RSP_CHUNK_HDR_SIZE && static_cast<const uint8_t *>(data)[0] == 1)
        acfg_bench::last_chunk_at = acfg_bench::now_ns();
      // Zero reports success, so the sender carries on as if the chunk had been delivered.
      return 0;
    case SendMode::kCapture: {
      const auto *bytes = static_cast<const uint8_t *>(data);
      // Copies the bytes, since the buffer belongs to the sender and may be reused after the
      // return.
      acfg_bench::captured_payloads().emplace_back(bytes, bytes + length);
      return 0;
    }
    case SendMode::kForward:
      break;
  }
  return acfg_bench::platform_send()(handle, node, sap, opcode, data, length, transport_arg,
                                     reply_to, options);
}
