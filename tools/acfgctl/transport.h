// acfgctl's side of the message transport: a handle on a SAP of its own, from which it
// asks services for their configuration and on which their answers arrive.
#ifndef ACFGCTL_TRANSPORT_H
#define ACFGCTL_TRANSPORT_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/msg.h"
#include "request.h"

namespace acfgctl {

using Message = std::unique_ptr<msg_t, decltype(&msg_free)>;

// Where acfgctl's transport lives, for the messages that say where it looked: a service
// started in another domain, or by another user, is not there. " in transport domain
// "NAME" (DIRECTORY)", for a user other than root followed by ", nor among root's
// (DIRECTORY)", or empty when the transport cannot say.
std::string where_looked();

// Whether acfgctl takes sap for itself when not told one: such a SAP is never a service.
bool is_own_sap(uint32_t sap);

// The SAPs bound in the transport domain now, ascending. Throws Failure(Exit::transport)
// when the domain's directory cannot be read.
std::vector<uint32_t> bound_saps();

class Endpoint {
 public:
  // Binds the given SAP, or without one the first free SAP from a range of its own.
  // Throws Failure(Exit::transport) when that cannot be done.
  explicit Endpoint(std::optional<uint32_t> sap);
  ~Endpoint();
  Endpoint(const Endpoint &) = delete;
  Endpoint &operator=(const Endpoint &) = delete;

  uint32_t sap() const { return msg_sap_get(handle_); }

  // Sends a generation request with filters to service_sap, its answer to come to this
  // endpoint. Throws Failure: no_service when nothing listens at service_sap, transport
  // for any other transport failure.
  void send_request(uint32_t service_sap, const Filters &filters);

  // The next message that arrives within timeout_ms (0: only one already there), or null
  // when none does. Throws Failure(Exit::transport) when the transport fails otherwise.
  Message receive(int timeout_ms);

 private:
  msg_handle_t *handle_ = nullptr;
};

}  // namespace acfgctl

#endif
