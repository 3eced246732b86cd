// Processes that flood one SAP with datagrams for a while, as hostile or broken peers of
// the same user would: junk that the transport drops, or sound messages of an opcode that
// nobody waits for. Each floods until its time is up or the Flood ends, whichever comes
// first, so that a wait that never ends under a flood shows as a long wait, not a hang.
#ifndef ACFG_TESTS_PLATFORM_FLOOD_H
#define ACFG_TESTS_PLATFORM_FLOOD_H

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/msg.h"

namespace acfg_test {

class Flood {
 public:
  enum Kind { kJunk, kSound };
  static constexpr int kFloodMs = 1500;

  // Starts processes that each send datagrams of size bytes to sap; sound ones come from
  // SAPs first_sender_sap, first_sender_sap + 1, ...
  Flood(Kind kind, int processes, uint32_t sap, uint32_t size, uint32_t first_sender_sap = 0) {
    for (int i = 0; i < processes; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        _exit(kind == kJunk ? junk(sap, size) : sound(sap, size, first_sender_sap + i));
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~Flood() {
    for (const pid_t child : children_) kill(child, SIGKILL);
    for (const pid_t child : children_) waitpid(child, nullptr, 0);
  }
  Flood(const Flood &) = delete;
  Flood &operator=(const Flood &) = delete;

 private:
  static bool time_left(const timespec &start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < kFloodMs;
  }

  // Datagrams with another magic, which the receiver reads and drops.
  static int junk(uint32_t sap, uint32_t size) {
    sockaddr_un to;
    const socklen_t length = msg_socket_address(MSG_NODE_LOCAL, sap, &to);
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    const int buffer = static_cast<int>(4 * size);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    const std::vector<unsigned char> bytes(size, 0x5A);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    // Tries again at once when there is no room, so that the queue is never empty.
    while (time_left(start))
      sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&to),
             length);
    return 0;
  }

  // Sound messages of an opcode that nobody waits for.
  static int sound(uint32_t sap, uint32_t size, uint32_t own_sap) {
    msg_handle_t *h = msg_open(own_sap);
    if (h == nullptr) return 1;
    const std::vector<unsigned char> bytes(size, 0x5A);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (time_left(start))
      msg_send(h, MSG_NODE_LOCAL, sap, 4242, bytes.data(), size, nullptr, nullptr, nullptr);
    msg_close(h);
    return 0;
  }

  std::vector<pid_t> children_;
};

// Milliseconds since start on the monotonic clock.
inline long elapsed_ms(const timespec &start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace acfg_test

#endif
