// acfgctl's side of the message transport: a handle on a SAP of its own, from which it
// asks services for their configuration and collects the answers.
#ifndef ACFGCTL_TRANSPORT_H
#define ACFGCTL_TRANSPORT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/msg.h"
#include "request.h"

namespace acfgctl {

// What one service sent: the payloads of its response messages back to back, in arrival
// order (a chunk stream), and the body they carry.
struct Answer {
  std::vector<uint8_t> stream;
  std::vector<uint8_t> body;
  std::size_t chunks = 0;  // messages in the stream
};

class Endpoint {
 public:
  // Binds the given SAP, or without one the first free SAP from a range of its own.
  // Throws Failure(Exit::transport) when that cannot be done.
  explicit Endpoint(std::optional<uint32_t> sap);
  ~Endpoint();
  Endpoint(const Endpoint &) = delete;
  Endpoint &operator=(const Endpoint &) = delete;

  uint32_t sap() const { return msg_sap_get(handle_); }

  // Sends a generation request with filters to service_sap and collects its answer until
  // the chunk that ends the body, giving up after timeout_ms in all. Messages from other
  // senders, and of other opcodes, are dropped unread. Throws Failure: no_service when
  // nothing listens at service_sap, timeout when the answer is not complete in time,
  // bad_stream when a chunk is refused, transport for any other transport failure.
  Answer ask(uint32_t service_sap, const Filters &filters, int timeout_ms);

 private:
  msg_handle_t *handle_ = nullptr;
};

}  // namespace acfgctl

#endif
