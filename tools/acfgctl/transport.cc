#include "transport.h"

#include <sys/random.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "acfg/request.h"
#include "failure.h"

namespace acfgctl {
namespace {

// SAPs that acfgctl picks for itself when not told one: far above the services' own.
constexpr uint32_t own_sap_base = 0x40000000u;
constexpr uint32_t own_sap_span = 0x10000000u;  // where each acfgctl starts: at random
constexpr uint32_t own_sap_tries = 64;

[[noreturn]] void transport_failure(const std::string &what, int error) {
  throw Failure(Exit::transport, what + ": " + std::strerror(error));
}

// " in transport domain "NAME" (DIRECTORY)", where acfgctl's handles are opened.
std::string where_opened(const msg_location &where) {
  return " in transport domain \"" + std::string(where.domain) + "\" (" + where.dir + ")";
}

// A refused msg_open(), in the transport's own words when it has them. An open looks in
// acfgctl's own directory alone.
[[noreturn]] void open_failure(const std::string &what, int error) {
  const char *why = msg_open_failure();
  msg_location where;
  if (why == nullptr || *why == '\0')
    transport_failure(what + (msg_location_get(&where) == 0 ? where_opened(where) : ""), error);
  throw Failure(Exit::transport, what + ": " + why);
}

}  // namespace

std::string where_looked() {
  msg_location where, roots;
  if (msg_location_get(&where) != 0) return "";
  std::string text = where_opened(where);
  // Another user's handle asks root's services too, where its own domain lacks the SAP.
  if (msg_root_location_get(&roots) == 0 && std::strcmp(roots.dir, where.dir) != 0)
    text += std::string(", nor among root's (") + roots.dir + ")";
  return text;
}

bool is_own_sap(uint32_t sap) {
  return sap >= own_sap_base && sap - own_sap_base < own_sap_span + own_sap_tries;
}

std::vector<uint32_t> bound_saps() {
  std::vector<uint32_t> saps;
  for (;;) {
    const int count = msg_domain_saps_get(saps.data(), static_cast<uint32_t>(saps.size()));
    if (count < 0) open_failure("cannot list the SAPs bound", errno);
    const bool all_in = static_cast<std::size_t>(count) <= saps.size();
    saps.resize(static_cast<std::size_t>(count));
    if (all_in) return saps;
  }
}

Endpoint::Endpoint(std::optional<uint32_t> sap) {
  if (sap) {
    handle_ = msg_open(*sap);
    if (!handle_) open_failure("cannot bind SAP " + std::to_string(*sap), errno);
    return;
  }
  // Several acfgctl may run at once: start at random, move on past taken SAPs. A start
  // that another user of the domain could foresee (the process id) would let it hold that
  // SAP at root's services first, so that the answer meant for this acfgctl never comes.
  uint32_t start = static_cast<uint32_t>(getpid());
  if (getrandom(&start, sizeof start, 0) != sizeof start) start = static_cast<uint32_t>(getpid());
  const uint32_t first = own_sap_base + start % own_sap_span;
  for (uint32_t i = 0; i < own_sap_tries && !handle_; ++i) {
    handle_ = msg_open(first + i);
    if (!handle_ && errno != EADDRINUSE) open_failure("cannot open a transport handle", errno);
  }
  if (!handle_) transport_failure("cannot find a free SAP", EADDRINUSE);
}

// Runs only for a fully constructed endpoint, so handle_ is not null here.
Endpoint::~Endpoint() {
  msg_close(handle_);
}

void Endpoint::send_request(uint32_t service_sap, const Filters &filters) {
  std::vector<uint8_t> request = build_request(filters, sap(), service_sap);
  if (msg_send(handle_, MSG_NODE_LOCAL, service_sap, ACFG_OPC_REQUEST, request.data(),
               static_cast<uint32_t>(request.size()), nullptr, nullptr, nullptr) == 0)
    return;
  int error = msg_errno_get(handle_);
  if (error == ECONNREFUSED)
    throw Failure(Exit::no_service,
                  "no service listens at SAP " + std::to_string(service_sap) + where_looked());
  // Refused by root's services: the transport says who may ask them.
  if (const std::string why = msg_send_failure(); error == EACCES && !why.empty())
    throw Failure(Exit::transport, why);
  transport_failure(
      "cannot send the request to service " + std::to_string(service_sap) + where_looked(), error);
}

Message Endpoint::receive(int timeout_ms) {
  Message message(msg_recv(handle_, timeout_ms), msg_free);
  // A timeout is an ordinary outcome and returns null; other errors throw.
  if (!message && msg_errno_get(handle_) != ETIMEDOUT)
    transport_failure("cannot receive an answer", msg_errno_get(handle_));
  return message;
}

}  // namespace acfgctl
