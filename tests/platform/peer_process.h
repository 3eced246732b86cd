// A receiver in a process of its own that reads only when the test tells it to, so that a
// test can leave a sender's messages unread for as long as it likes and then see what
// arrived, in which order, and which notice came with it.
#ifndef ACFG_TESTS_PLATFORM_PEER_PROCESS_H
#define ACFG_TESTS_PLATFORM_PEER_PROCESS_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/msg.h"

namespace acfg_test {

// One message the peer took: its sender's SAP, opcode and payload size, and for a payload
// of four bytes or more its first word; for a notice of messages given up, the notice.
struct Taken {
  uint32_t sender;
  uint32_t opcode;
  uint32_t size;
  uint32_t first_word;
  msg_given_up notice;
};

class PeerProcess {
 public:
  // Forks the peer, which opens every SAP of saps and then waits for orders.
  explicit PeerProcess(const std::vector<uint32_t> &saps) {
    int orders[2], results[2];
    if (pipe2(orders, O_CLOEXEC) != 0 || pipe2(results, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(orders[1]);
      close(results[0]);
      serve(saps, orders[0], results[1]);
    }
    close(orders[0]);
    close(results[1]);
    orders_ = orders[1];
    results_ = results[0];
    char ready = 0;
    if (pid_ < 0 || read(results_, &ready, 1) != 1 || ready != 'y')
      ADD_FAILURE() << "the peer could not open its SAPs";
  }
  ~PeerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (orders_ >= 0) close(orders_);
    if (results_ >= 0) close(results_);
  }
  PeerProcess(const PeerProcess &) = delete;
  PeerProcess &operator=(const PeerProcess &) = delete;

  // Tells the peer to take up to count messages on sap, waiting at most wait_ms for each
  // and pausing pause_ms after each; taken() returns them. The test meanwhile moves its
  // own messages on, in a transport call, for the peer to have something to take.
  void take(uint32_t sap, uint32_t count, int wait_ms, int pause_ms = 0) {
    const Order order{sap, count, wait_ms, pause_ms};
    ASSERT_EQ(write(orders_, &order, sizeof order), static_cast<ssize_t>(sizeof order));
  }
  // Whether the peer has reported what it took.
  bool finished() const {
    pollfd ready{results_, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
  }
  std::vector<Taken> taken() {
    uint32_t count = 0;
    std::vector<Taken> messages;
    if (read(results_, &count, sizeof count) != sizeof count) {
      ADD_FAILURE() << "the peer sent no result";
      return messages;
    }
    messages.resize(count);
    const auto bytes = static_cast<ssize_t>(count * sizeof(Taken));
    for (ssize_t got = 0, n; got < bytes; got += n)
      if ((n = read(results_, reinterpret_cast<char *>(messages.data()) + got, bytes - got)) <= 0)
        break;
    return messages;
  }

 private:
  struct Order {
    uint32_t sap;
    uint32_t count;
    int wait_ms;
    int pause_ms;
  };

  [[noreturn]] static void serve(const std::vector<uint32_t> &saps, int orders, int results) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The test's own sockets, inherited across fork(), would keep its SAPs bound.
    const int low = std::min(orders, results), high = std::max(orders, results);
    close_range(3, low - 1, 0);
    close_range(low + 1, high - 1, 0);
    close_range(high + 1, ~0u, 0);
    std::vector<msg_handle_t *> handles;
    for (const uint32_t sap : saps) handles.push_back(msg_open(sap));
    bool opened = true;
    for (msg_handle_t *h : handles) opened = opened && h != nullptr;
    if (write(results, opened ? "y" : "n", 1) != 1 || !opened) _exit(2);
    for (Order order; read(orders, &order, sizeof order) == sizeof order;) {
      msg_handle_t *h = handles[0];
      for (size_t i = 0; i < saps.size(); ++i)
        if (saps[i] == order.sap) h = handles[i];
      std::vector<Taken> messages;
      while (messages.size() < order.count) {
        msg_t *m = msg_recv(h, order.wait_ms);
        if (m == nullptr) break;
        Taken t{msg_sender_sap_get(m), msg_opcode_get(m), msg_payload_size(m), 0, {}};
        if (t.size >= 4) std::memcpy(&t.first_word, msg_payload_get(m), 4);
        msg_given_up_get(m, &t.notice);
        messages.push_back(t);
        msg_free(m);
        if (order.pause_ms != 0) usleep(order.pause_ms * 1000);
      }
      const auto count = static_cast<uint32_t>(messages.size());
      if (write(results, &count, sizeof count) != sizeof count) _exit(3);
      const auto bytes = static_cast<ssize_t>(count * sizeof(Taken));
      if (bytes != 0 && write(results, messages.data(), bytes) != bytes) _exit(3);
    }
    _exit(0);
  }

  pid_t pid_ = -1;
  int orders_ = -1;
  int results_ = -1;
};

}  // namespace acfg_test

#endif
