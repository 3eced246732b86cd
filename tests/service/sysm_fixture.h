// A system manager for tests, in a child process: it takes the system manager's SAP,
// waits for one request, answers it with the replies it was given, hands the request it
// received back to the test through a pipe, and exits.
#ifndef ACFG_TESTS_SERVICE_SYSM_FIXTURE_H
#define ACFG_TESTS_SERVICE_SYSM_FIXTURE_H

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/msg.h"
#include "platform/sysm.h"

namespace acfg_test {

struct SysmReply {
  uint32_t status = 0;
  std::vector<uint8_t> data;
  bool stale = false;  // carries the transaction number before the request's
  uint32_t opcode = SYSM_OPC_RUNTIME_INFO;
  std::optional<std::size_t> cut_to;  // send only this many payload bytes

  static SysmReply answer(std::vector<uint8_t> record) {
    SysmReply reply;
    reply.data = std::move(record);
    return reply;
  }
  static SysmReply refusal(uint32_t status) {
    SysmReply reply;
    reply.status = status;
    return reply;
  }
};

// What the system manager received: the message's opcode and its request record.
struct SysmReceived {
  uint32_t opcode;
  uint32_t size;
  sysm_request request;
};

class SysmServer {
 public:
  SysmServer(uint32_t sap, std::vector<SysmReply> replies) {
    msg_handle_t *handle = msg_open(sap);
    EXPECT_NE(handle, nullptr) << "SAP " << sap << " taken";
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    child_ = fork();
    if (child_ == 0) {
      close(fds[0]);
      serve(handle, replies, fds[1]);
      msg_close(handle);
      _exit(0);
    }
    close(fds[1]);
    from_child_ = fds[0];
    // The parent lets go of the SAP, so that its messages to it reach the child.
    msg_close(handle);
  }

  // The child is reaped before its pipe closes, so that it never writes into a closed
  // pipe (and dies of SIGPIPE with its blocks unreleased).
  ~SysmServer() {
    int status = 0;
    waitpid(child_, &status, 0);
    close(from_child_);
  }

  SysmServer(const SysmServer &) = delete;
  SysmServer &operator=(const SysmServer &) = delete;

  // The request the child received; empty when it received none in time.
  std::optional<SysmReceived> received() {
    SysmReceived got{};
    if (read(from_child_, &got, sizeof got) != static_cast<ssize_t>(sizeof got))
      return std::nullopt;
    return got;
  }

 private:
  static void serve(msg_handle_t *handle, const std::vector<SysmReply> &replies, int to_parent) {
    msg_t *request = msg_recv(handle, 5000);
    if (request == nullptr) return;
    SysmReceived got{msg_opcode_get(request), msg_payload_size(request), {}};
    std::memcpy(&got.request, msg_payload_get(request),
                std::min<std::size_t>(got.size, sizeof got.request));
    for (const SysmReply &reply : replies) {
      const sysm_reply_hdr header{got.request.xid - (reply.stale ? 1 : 0), reply.status};
      std::vector<uint8_t> payload(sizeof header + reply.data.size());
      std::memcpy(payload.data(), &header, sizeof header);
      std::copy(reply.data.begin(), reply.data.end(), payload.begin() + sizeof header);
      if (reply.cut_to) payload.resize(*reply.cut_to);
      msg_send(handle, msg_sender_node_get(request), msg_sender_sap_get(request), reply.opcode,
               payload.data(), static_cast<uint32_t>(payload.size()), nullptr, nullptr, nullptr);
    }
    (void)!write(to_parent, &got, sizeof got);
    msg_free(request);
  }

  pid_t child_ = -1;
  int from_child_ = -1;
};

}  // namespace acfg_test

#endif
