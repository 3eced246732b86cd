#include "transport.h"

#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "acfg/request.h"
#include "failure.h"
#include "stream.h"

namespace acfgctl {
namespace {

// SAPs that acfgctl picks for itself when not told one: far above the services' own.
constexpr uint32_t own_sap_base = 0x40000000u;
constexpr uint32_t own_sap_tries = 64;

std::string service_name(uint32_t sap) {
  return "service " + std::to_string(sap);
}

// Where acfgctl's transport lives, for the messages that say where it looked: a service
// started in another domain, or by another user, is not there.
std::string where_looked() {
  msg_location where;
  if (msg_location_get(&where) != 0) return "";
  return " in transport domain \"" + std::string(where.domain) + "\" (" + where.dir + ")";
}

[[noreturn]] void transport_failure(const std::string &what, int error) {
  throw Failure(Exit::transport, what + ": " + std::strerror(error));
}

// A refused msg_open(), in the transport's own words when it has them.
[[noreturn]] void open_failure(const std::string &what, int error) {
  const char *why = msg_open_failure();
  if (why == nullptr || *why == '\0') transport_failure(what + where_looked(), error);
  throw Failure(Exit::transport, what + ": " + why);
}

using Message = std::unique_ptr<msg_t, decltype(&msg_free)>;

}  // namespace

Endpoint::Endpoint(std::optional<uint32_t> sap) {
  if (sap) {
    handle_ = msg_open(*sap);
    if (!handle_) open_failure("cannot bind SAP " + std::to_string(*sap), errno);
    return;
  }
  // Several acfgctl may run at once: start from the process id, move on past taken SAPs.
  uint32_t first = own_sap_base + static_cast<uint32_t>(getpid()) % 0x10000000u;
  for (uint32_t i = 0; i < own_sap_tries && !handle_; ++i) {
    handle_ = msg_open(first + i);
    if (!handle_ && errno != EADDRINUSE) open_failure("cannot open a transport handle", errno);
  }
  if (!handle_) transport_failure("cannot find a free SAP", EADDRINUSE);
}

Endpoint::~Endpoint() {
  msg_close(handle_);
}

Answer Endpoint::ask(uint32_t service_sap, const Filters &filters, int timeout_ms) {
  std::vector<uint8_t> request = build_request(filters, sap(), service_sap);
  if (msg_send(handle_, MSG_NODE_LOCAL, service_sap, ACFG_OPC_REQUEST, request.data(),
               static_cast<uint32_t>(request.size()), nullptr, nullptr, nullptr) < 0) {
    int error = msg_errno_get(handle_);
    if (error == ECONNREFUSED)
      throw Failure(Exit::no_service,
                    "no service listens at SAP " + std::to_string(service_sap) + where_looked());
    transport_failure("cannot send the request to " + service_name(service_sap) + where_looked(),
                      error);
  }

  Answer answer;
  ChunkStream stream;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!stream.complete()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    Message message(left.count() > 0 ? msg_recv(handle_, static_cast<int>(left.count())) : nullptr,
                    msg_free);
    if (!message) {
      int error = left.count() > 0 ? msg_errno_get(handle_) : ETIMEDOUT;
      if (error != ETIMEDOUT)
        transport_failure("cannot receive from " + service_name(service_sap), error);
      throw Failure(Exit::timeout, service_name(service_sap) + " sent no complete answer within " +
                                       std::to_string(timeout_ms) + " ms (" +
                                       std::to_string(stream.size()) + " bytes received)");
    }
    if (msg_opcode_get(message.get()) != ACFG_OPC_RESPONSE ||
        msg_sender_sap_get(message.get()) != service_sap)
      continue;
    const auto *payload = static_cast<const uint8_t *>(msg_payload_get(message.get()));
    std::span<const uint8_t> chunk(payload, payload ? msg_payload_size(message.get()) : 0);
    try {
      stream.add(chunk);
    } catch (const Failure &failure) {
      throw Failure(failure.exit, service_name(service_sap) + ": " + failure.what());
    }
    answer.stream.insert(answer.stream.end(), chunk.begin(), chunk.end());
    ++answer.chunks;
  }
  answer.body.assign(stream.body().begin(), stream.body().end());
  return answer;
}

}  // namespace acfgctl
