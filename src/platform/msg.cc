// Message transport stand-in: each handle owns an abstract Unix datagram socket named by
// the domain and its address; one datagram carries one message (format in msg.h). Sends to
// a handle of this process skip the socket and queue the message on that handle, so that a
// process talking to itself never waits for its own reader.
#include "platform/msg.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

struct msg {
  msg *next;  // link while the message waits in a handle's queue
  uint32_t opcode;
  uint32_t sender_node;
  uint32_t sender_sap;
  uint32_t size;
  unsigned char *payload;  // the bytes that follow this record, or null for size 0
};

namespace {

struct OptionSlot {
  uint32_t opcode;
  uint32_t options;
};

// The header in front of every datagram's payload.
struct WireHeader {
  uint32_t magic;
  uint32_t opcode;
  uint32_t sender_node;
  uint32_t sender_sap;
  uint32_t length;
};
static_assert(sizeof(WireHeader) == 20, "datagram header is five words");

}  // namespace

struct msg_handle {
  msg_handle *next_open;  // open handles, including those inherited across fork()
  pid_t owner;            // the process that opened it
  int fd;
  uint32_t sap;
  char domain[MSG_DOMAIN_MAX + 1];
  int last_errno;
  msg *queue_head;  // messages sent to this handle from within the process
  msg *queue_tail;
  OptionSlot options[MSG_OPTIONS_MAX];
  uint32_t option_count;
  bool fault_armed;
  uint32_t fault_after;
  int fault_errno;
};

namespace {

char g_domain[MSG_DOMAIN_MAX + 1];
bool g_domain_chosen = false;
msg_handle *g_open_handles = nullptr;

const char *current_domain() {
  if (g_domain_chosen) return g_domain;
  const char *env = std::getenv("ACFG_MSG_DOMAIN");
  return env != nullptr && std::strlen(env) <= MSG_DOMAIN_MAX ? env : "acfg";
}

socklen_t address_of(const char *domain, uint32_t node, uint32_t sap, sockaddr_un *addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // Abstract names start with a NUL and are compared over their exact length.
  const int n = std::snprintf(addr->sun_path + 1, sizeof addr->sun_path - 1, "acfg-msg/%s/%08x/%u",
                              domain, node, sap);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
}

// Records error number e on the handle and in errno; the result is what failing calls return.
int fail(msg_handle *handle, int e) {
  if (handle != nullptr) handle->last_errno = e;
  errno = e;
  return -1;
}

msg *fail_null(msg_handle *handle, int e) {
  fail(handle, e);
  return nullptr;
}

// One block holding the record and size payload bytes; the payload is left unfilled.
msg *msg_alloc(uint32_t opcode, uint32_t sender_node, uint32_t sender_sap, uint32_t size) {
  auto *m = static_cast<msg *>(std::malloc(sizeof(msg) + size));
  if (m == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  *m = msg{nullptr,    opcode, sender_node,
           sender_sap, size,   size != 0 ? reinterpret_cast<unsigned char *>(m + 1) : nullptr};
  return m;
}

// The handle of this process bound to {node, sap}. A child of fork() holds copies of its
// parent's handles whose sockets it shares but whose queues the parent would never see,
// so only handles opened by the calling process count.
msg_handle *find_open_handle(const char *domain, uint32_t node, uint32_t sap) {
  if (node != MSG_NODE_LOCAL) return nullptr;
  const pid_t self = getpid();
  for (msg_handle *h = g_open_handles; h != nullptr; h = h->next_open)
    if (h->owner == self && h->sap == sap && std::strcmp(h->domain, domain) == 0) return h;
  return nullptr;
}

void enqueue(msg_handle *target, msg *m) {
  if (target->queue_tail != nullptr)
    target->queue_tail->next = m;
  else
    target->queue_head = m;
  target->queue_tail = m;
}

msg *dequeue(msg_handle *handle) {
  msg *m = handle->queue_head;
  if (m == nullptr) return nullptr;
  handle->queue_head = m->next;
  if (handle->queue_head == nullptr) handle->queue_tail = nullptr;
  m->next = nullptr;
  return m;
}

int deliver_locally(const msg_handle *sender, msg_handle *target, uint32_t opcode, const void *data,
                    uint32_t length) {
  msg *m = msg_alloc(opcode, MSG_NODE_LOCAL, sender->sap, length);
  if (m == nullptr) return -1;
  if (length != 0) std::memcpy(m->payload, data, length);
  enqueue(target, m);
  return 0;
}

int deliver_by_socket(const msg_handle *sender, uint32_t node, uint32_t sap, uint32_t opcode,
                      const void *data, uint32_t length) {
  WireHeader header{MSG_WIRE_MAGIC, opcode, MSG_NODE_LOCAL, sender->sap, length};
  iovec parts[2] = {{&header, sizeof header}, {const_cast<void *>(data), length}};
  sockaddr_un to;
  msghdr out{};
  out.msg_name = &to;
  out.msg_namelen = address_of(sender->domain, node, sap, &to);
  out.msg_iov = parts;
  out.msg_iovlen = length != 0 ? 2 : 1;
  ssize_t sent;
  do {
    sent = sendmsg(sender->fd, &out, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0 && errno == EWOULDBLOCK) errno = EAGAIN;
  return sent < 0 ? -1 : 0;
}

// Outcome of reading one datagram: a message; nothing to hand out (the datagram was dropped
// as unsound, or another reader took it first); or a failure that leaves errno set.
enum class ReadResult { kMessage, kNothing, kFailed };

ReadResult read_datagram(msg_handle *handle, msg **out) {
  // The datagram's real length, without taking it off the socket.
  const ssize_t length = recv(handle->fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  if (length < 0)
    return errno == EAGAIN || errno == EINTR ? ReadResult::kNothing : ReadResult::kFailed;
  const auto total = static_cast<size_t>(length);
  if (total < sizeof(WireHeader) || total - sizeof(WireHeader) > MSG_PAYLOAD_MAX) {
    recv(handle->fd, nullptr, 0, MSG_DONTWAIT);  // takes the datagram off, unread
    return ReadResult::kNothing;
  }
  const auto payload_size = static_cast<uint32_t>(total - sizeof(WireHeader));
  std::unique_ptr<msg, decltype(&std::free)> m(msg_alloc(0, 0, 0, payload_size), &std::free);
  if (m == nullptr) return ReadResult::kFailed;  // the datagram stays for a later attempt

  WireHeader header;
  iovec parts[2] = {{&header, sizeof header}, {m->payload, payload_size}};
  sockaddr_un from;
  msghdr in{};
  in.msg_name = &from;
  in.msg_namelen = sizeof from;
  in.msg_iov = parts;
  in.msg_iovlen = payload_size != 0 ? 2 : 1;
  const ssize_t got = recvmsg(handle->fd, &in, MSG_DONTWAIT);
  if (got < 0)
    return errno == EAGAIN || errno == EINTR ? ReadResult::kNothing : ReadResult::kFailed;

  sockaddr_un claimed;
  const socklen_t claimed_len =
      address_of(handle->domain, header.sender_node, header.sender_sap, &claimed);
  const bool sound = static_cast<size_t>(got) == total && (in.msg_flags & MSG_TRUNC) == 0 &&
                     header.magic == MSG_WIRE_MAGIC && header.length == payload_size &&
                     in.msg_namelen == claimed_len &&
                     std::memcmp(&from, &claimed, claimed_len) == 0;
  if (!sound) return ReadResult::kNothing;
  m->opcode = header.opcode;
  m->sender_node = header.sender_node;
  m->sender_sap = header.sender_sap;
  *out = m.release();
  return ReadResult::kMessage;
}

// Milliseconds left before a deadline set timeout_ms from now; -1 when there is none.
class Deadline {
 public:
  explicit Deadline(int timeout_ms) : forever_(timeout_ms < 0) {
    clock_gettime(CLOCK_MONOTONIC, &end_);
    if (forever_) return;
    end_.tv_sec += timeout_ms / 1000;
    end_.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1000000L;
    if (end_.tv_nsec >= 1000000000L) {
      end_.tv_sec += 1;
      end_.tv_nsec -= 1000000000L;
    }
  }

  int remaining_ms() const {
    if (forever_) return -1;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = (end_.tv_sec - now.tv_sec) * 1000000000LL + (end_.tv_nsec - now.tv_nsec);
    return ns <= 0 ? 0 : static_cast<int>((ns + 999999) / 1000000);
  }

 private:
  bool forever_;
  timespec end_;
};

bool configure_socket(int fd) {
  // Room for the largest datagram; the kernel doubles the value and caps it at its limit,
  // which still leaves more than one largest message.
  const int buffer = static_cast<int>(2 * (sizeof(WireHeader) + MSG_PAYLOAD_MAX));
  const timeval send_timeout{MSG_SEND_TIMEOUT_MS / 1000, (MSG_SEND_TIMEOUT_MS % 1000) * 1000};
  return setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer) == 0 &&
         setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout) == 0;
}

// Index of opcode's slot in the handle's option table; option_count when it has none.
uint32_t option_slot(const msg_handle *handle, uint32_t opcode) {
  uint32_t i = 0;
  while (i < handle->option_count && handle->options[i].opcode != opcode) ++i;
  return i;
}

}  // namespace

int msg_domain_set(const char *name) {
  if (name == nullptr || std::strlen(name) > MSG_DOMAIN_MAX) {
    errno = EINVAL;
    return -1;
  }
  std::strcpy(g_domain, name);
  g_domain_chosen = true;
  return 0;
}

socklen_t msg_socket_address(uint32_t node, uint32_t sap, struct sockaddr_un *addr) {
  return address_of(current_domain(), node, sap, addr);
}

msg_handle_t *msg_open(uint32_t sap) {
  auto *handle = static_cast<msg_handle *>(std::calloc(1, sizeof(msg_handle)));
  if (handle == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::strcpy(handle->domain, current_domain());
  handle->sap = sap;
  handle->owner = getpid();
  handle->fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  const socklen_t addr_len = address_of(handle->domain, MSG_NODE_LOCAL, sap, &addr);
  if (handle->fd < 0 || !configure_socket(handle->fd) ||
      bind(handle->fd, reinterpret_cast<const sockaddr *>(&addr), addr_len) != 0) {
    const int e = errno;
    if (handle->fd >= 0) close(handle->fd);
    std::free(handle);
    errno = e;
    return nullptr;
  }
  handle->next_open = g_open_handles;
  g_open_handles = handle;
  return handle;
}

void msg_close(msg_handle_t *handle) {
  if (handle == nullptr) return;
  for (msg_handle **link = &g_open_handles; *link != nullptr; link = &(*link)->next_open) {
    if (*link == handle) {
      *link = handle->next_open;
      break;
    }
  }
  while (msg *m = dequeue(handle)) msg_free(m);
  close(handle->fd);
  std::free(handle);
}

int msg_send(msg_handle_t *handle, uint32_t node, uint32_t sap, uint32_t opcode, const void *data,
             uint32_t length, void *, const msg_t *reply_to, const uint32_t *) {
  if (handle == nullptr || (data == nullptr && length != 0)) return fail(handle, EINVAL);
  if (length > MSG_PAYLOAD_MAX) return fail(handle, EMSGSIZE);
  if (handle->fault_armed && handle->fault_after == 0) return fail(handle, handle->fault_errno);
  if (reply_to != nullptr) {
    node = reply_to->sender_node;
    sap = reply_to->sender_sap;
    opcode = reply_to->opcode;
  }
  msg_handle *target = find_open_handle(handle->domain, node, sap);
  const int rc = target != nullptr ? deliver_locally(handle, target, opcode, data, length)
                                   : deliver_by_socket(handle, node, sap, opcode, data, length);
  if (rc != 0) return fail(handle, errno);
  if (handle->fault_armed) --handle->fault_after;
  return 0;
}

msg_t *msg_recv(msg_handle_t *handle, int timeout_ms) {
  if (handle == nullptr) return fail_null(nullptr, EINVAL);
  if (msg *m = dequeue(handle)) return m;
  const Deadline deadline(timeout_ms);
  for (;;) {
    pollfd ready{handle->fd, POLLIN, 0};
    const int n = poll(&ready, 1, deadline.remaining_ms());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail_null(handle, errno);
    if (n == 0) return fail_null(handle, ETIMEDOUT);
    msg *m = nullptr;
    switch (read_datagram(handle, &m)) {
      case ReadResult::kMessage:
        return m;
      case ReadResult::kNothing:
        break;
      case ReadResult::kFailed:
        return fail_null(handle, errno);
    }
  }
}

msg_t *msg_create(uint32_t opcode, uint32_t sender_sap, const void *payload, uint32_t size) {
  if (payload == nullptr && size != 0) return fail_null(nullptr, EINVAL);
  if (size > MSG_PAYLOAD_MAX) return fail_null(nullptr, EMSGSIZE);
  msg *m = msg_alloc(opcode, MSG_NODE_LOCAL, sender_sap, size);
  if (m != nullptr && size != 0) std::memcpy(m->payload, payload, size);
  return m;
}

void msg_free(msg_t *message) {
  std::free(message);
}

void *msg_payload_get(const msg_t *message) {
  return message != nullptr ? message->payload : nullptr;
}
uint32_t msg_payload_size(const msg_t *message) {
  return message != nullptr ? message->size : 0;
}
uint32_t msg_opcode_get(const msg_t *message) {
  return message != nullptr ? message->opcode : 0;
}
uint32_t msg_sender_node_get(const msg_t *message) {
  return message != nullptr ? message->sender_node : 0;
}
uint32_t msg_sender_sap_get(const msg_t *message) {
  return message != nullptr ? message->sender_sap : 0;
}

uint32_t msg_sap_get(const msg_handle_t *handle) {
  return handle != nullptr ? handle->sap : 0;
}

uint32_t msg_options_get(const msg_handle_t *handle, uint32_t opcode) {
  if (handle == nullptr) return 0;
  const uint32_t i = option_slot(handle, opcode);
  return i < handle->option_count ? handle->options[i].options : 0;
}

void msg_options_set(msg_handle_t *handle, uint32_t opcode, uint32_t options) {
  if (handle == nullptr) return;
  const uint32_t i = option_slot(handle, opcode);
  if (i == MSG_OPTIONS_MAX) {
    handle->last_errno = ENOSPC;
    return;
  }
  handle->options[i] = OptionSlot{opcode, options};
  if (i == handle->option_count) ++handle->option_count;
}

int msg_errno_get(const msg_handle_t *handle) {
  return handle != nullptr ? handle->last_errno : 0;
}

void msg_send_fault_set(msg_handle_t *handle, uint32_t after, int error_number) {
  if (handle == nullptr) return;
  handle->fault_armed = true;
  handle->fault_after = after;
  handle->fault_errno = error_number;
}

void msg_send_fault_clear(msg_handle_t *handle) {
  if (handle != nullptr) handle->fault_armed = false;
}
