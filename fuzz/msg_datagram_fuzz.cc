// The transport's datagram reader on arbitrary datagrams from another socket of the same
// user. The first input byte picks the sending socket: one bound as SAP 2 (a handle's own
// name), one bound as a sending socket of SAP 2 ("2.7"), or an unbound one; the rest is
// the datagram. Every datagram goes to a handle of SAP 1 and is read with msg_recv.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/msg.h"

namespace {

// The receiving handle and the three senders, made once for the whole run.
struct Sockets {
  msg_handle_t *receiver = nullptr;
  sockaddr_un to{};
  socklen_t to_length = 0;
  int senders[3] = {-1, -1, -1};

  Sockets() {
    char domain[MSG_DOMAIN_MAX + 1];
    std::snprintf(domain, sizeof domain, "fuzz-%ld", static_cast<long>(getpid()));
    msg_domain_set(domain);
    receiver = msg_open(1);
    if (receiver == nullptr) std::abort();
    to_length = msg_socket_address(MSG_NODE_LOCAL, 1, &to);
    msg_location where;
    msg_location_get(&where);
    const char *names[] = {"2", "2.7", nullptr};
    for (int i = 0; i < 3; ++i) {
      senders[i] = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      const int buffer = 2 * (MSG_PAYLOAD_MAX + 64);
      setsockopt(senders[i], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
      if (names[i] == nullptr) continue;
      sockaddr_un self{};
      self.sun_family = AF_UNIX;
      const std::string path = std::string(where.dir) + "/" + names[i];
      if (path.size() >= sizeof self.sun_path) std::abort();
      std::memcpy(self.sun_path, path.c_str(), path.size() + 1);
      unlink(self.sun_path);
      if (bind(senders[i], reinterpret_cast<const sockaddr *>(&self), sizeof self) != 0)
        std::abort();
    }
  }
  ~Sockets() {
    msg_location where;
    msg_location_get(&where);
    for (const char *name : {"2", "2.7"}) {
      char path[MSG_DIR_MAX + 16];
      std::snprintf(path, sizeof path, "%s/%s", where.dir, name);
      unlink(path);
    }
    for (const int fd : senders) close(fd);
    msg_close(receiver);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Sockets sockets;
  if (size == 0) return 0;
  const int sender = sockets.senders[data[0] % 3];
  if (sendto(sender, data + 1, size - 1, 0, reinterpret_cast<const sockaddr *>(&sockets.to),
             sockets.to_length) < 0)
    return 0;
  if (msg_t *m = msg_recv(sockets.receiver, 0)) {
    // Whatever is handed out must be as large as it says.
    volatile uint8_t sum = 0;
    const auto *payload = static_cast<const uint8_t *>(msg_payload_get(m));
    for (uint32_t i = 0; i < msg_payload_size(m); ++i) sum = sum + payload[i];
    msg_free(m);
  }
  return 0;
}
