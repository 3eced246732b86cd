// The transports that acfg_respond() sends into during the benchmarks.
//
// The executable defines msg_send, which takes the place of the platform's for the
// library: it forwards to the platform's (the default), discards every message, or keeps
// a copy of each for the receiving-side benchmarks. Peer runs a second process that takes
// responses over the real transport and acknowledges each complete body.
#ifndef ACFG_BENCH_TRANSPORT_H
#define ACFG_BENCH_TRANSPORT_H

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "platform/msg.h"

namespace acfg_bench {

enum class SendMode { kForward, kDiscard, kCapture };

// Sets how msg_send treats the messages sent from now on.
void send_mode_set(SendMode mode);

// When the last discarded chunk that carried is_last = 1 left, in nanoseconds of
// Clock (clock.h): the time to the last chunk of an answer.
double last_chunk_ns();

// The payloads kept in SendMode::kCapture, oldest first; cleared by the caller.
std::vector<std::vector<uint8_t>> &captured_payloads();

// A request message whose reply SAP is reply_sap; the caller frees it with msg_free.
msg_t *request_new(uint32_t reply_sap);

// A receiving process on its own SAP, in the transport domain that is current.
class Peer {
 public:
  Peer();
  ~Peer();
  Peer(const Peer &) = delete;
  Peer &operator=(const Peer &) = delete;

  bool ready() const { return ready_; }
  msg_handle_t *handle() const { return handle_; }   // the responding side's handle
  const msg_t *request() const { return request_; }  // asks for answers to the peer
  // Waits for the peer to acknowledge one complete body; false when it reported a fault
  // or did not answer in time.
  bool body_acknowledged();

 private:
  msg_handle_t *handle_ = nullptr;
  msg_t *request_ = nullptr;
  pid_t child_ = -1;
  bool ready_ = false;
};

}  // namespace acfg_bench

#endif
