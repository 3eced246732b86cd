// Message transport stand-in (model and formats in msg.h). A handle receives on a socket
// bound in its domain's directory and sends to other processes over one socket per
// destination, so that what one destination leaves unread never takes the room that
// messages to the others need. Sends to a handle of this process skip the sockets and
// queue the message on that handle, so that a process talking to itself never waits for
// its own reader.
#include "platform/msg.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/msg_dir.h"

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

// A socket that sends to one destination: connected to its socket, bound as
// "<own SAP>.<name>" so that the receiver knows whose it is.
struct Route {
  int fd;
  uint32_t sap;  // the destination's
  uint32_t name;
  uint64_t last_used;
  bool stalled;         // its last send found no room in time
  int unread_at_stall;  // what the destination had not taken then, in bytes
};

}  // namespace

struct msg_handle {
  msg_handle *next_open;  // open handles, including those inherited across fork()
  pid_t owner;            // the process that opened it
  uid_t uid;              // its user, the only one besides root whose datagrams count
  int fd;                 // bound at "<dir>/<sap>"; receives
  int wake_fd;            // readable while messages from within the process are queued
  uint32_t sap;
  char dir[MSG_DIR_MAX];
  int last_errno;
  msg *queue_head;  // messages sent to this handle from within the process
  msg *queue_tail;
  Route routes[MSG_ROUTES_MAX];
  uint32_t next_route_name;
  uint64_t route_clock;
  OptionSlot options[MSG_OPTIONS_MAX];
  uint32_t option_count;
  bool fault_armed;
  uint32_t fault_after;
  int fault_errno;
};

namespace {

// Guards the domain choice, the list of open handles and every handle's queue.
std::mutex g_lock;
char g_domain[MSG_DOMAIN_MAX + 1];
bool g_domain_chosen = false;
msg_handle *g_open_handles = nullptr;

// A domain names one directory: it is neither empty nor a path of its own.
bool is_domain_name(const char *name) {
  const size_t length = std::strlen(name);
  return length != 0 && length <= MSG_DOMAIN_MAX && std::strchr(name, '/') == nullptr &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// The domain for handles opened now; the caller holds g_lock.
void current_domain(char (&domain)[MSG_DOMAIN_MAX + 1]) {
  const char *env = std::getenv("ACFG_MSG_DOMAIN");
  std::strcpy(domain, g_domain_chosen                         ? g_domain
                      : env != nullptr && is_domain_name(env) ? env
                                                              : "acfg");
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

// ---- Messages queued within the process ----

// The handle of this process bound to sap in dir; the caller holds g_lock. A child of
// fork() holds copies of its parent's handles whose sockets it shares but whose queues the
// parent would never see, so only handles opened by the calling process count.
msg_handle *find_open_handle(const char *dir, uint32_t sap) {
  const pid_t self = getpid();
  for (msg_handle *h = g_open_handles; h != nullptr; h = h->next_open)
    if (h->owner == self && h->sap == sap && std::strcmp(h->dir, dir) == 0) return h;
  return nullptr;
}

// Queues a copy on the handle of this process at sap: 0; -1 with errno ENOMEM; 1 when no
// handle of this process is bound there.
int deliver_locally(const msg_handle *sender, uint32_t sap, uint32_t opcode, const void *data,
                    uint32_t length) {
  const std::lock_guard<std::mutex> guard(g_lock);
  msg_handle *target = find_open_handle(sender->dir, sap);
  if (target == nullptr) return 1;
  msg *m = msg_alloc(opcode, MSG_NODE_LOCAL, sender->sap, length);
  if (m == nullptr) return -1;
  if (length != 0) std::memcpy(m->payload, data, length);
  if (target->queue_tail != nullptr)
    target->queue_tail->next = m;
  else
    target->queue_head = m;
  target->queue_tail = m;
  const uint64_t one = 1;
  if (write(target->wake_fd, &one, sizeof one) < 0) {
    // The counter cannot overflow with fewer than 2^64 - 1 queued messages.
  }
  return 0;
}

msg *take_queued(msg_handle *handle) {
  const std::lock_guard<std::mutex> guard(g_lock);
  msg *m = handle->queue_head;
  if (m == nullptr) return nullptr;
  handle->queue_head = m->next;
  if (handle->queue_head == nullptr) {
    handle->queue_tail = nullptr;
    uint64_t count;
    if (read(handle->wake_fd, &count, sizeof count) < 0) {
      // Already reset: nothing to do.
    }
  }
  m->next = nullptr;
  return m;
}

// ---- Sending to other processes ----

int unread_bytes(const Route &route) {
  int bytes = 0;
  return ioctl(route.fd, SIOCOUTQ, &bytes) == 0 ? bytes : 0;
}

void drop_route(msg_handle *handle, Route &route) {
  if (route.fd < 0) return;
  close(route.fd);
  route.fd = -1;
  char name[32];
  std::snprintf(name, sizeof name, "%u.%u", handle->sap, route.name);
  msg_dir::unlink_if_stale(handle->dir, name);
}

// Binds fd under a fresh route name of the handle; false with errno.
bool bind_route(msg_handle *handle, int fd, uint32_t *bound_name) {
  const msg_dir::Lock lock(handle->dir, msg_dir::Lock::kCreate);
  char what[64];
  std::snprintf(what, sizeof what, "a sending socket of SAP %u", handle->sap);
  // A name may still be held by a child of ours that inherited it across fork().
  for (int attempt = 0; attempt < 16; ++attempt) {
    const uint32_t n = handle->next_route_name++;
    char name[32];
    std::snprintf(name, sizeof name, "%u.%u", handle->sap, n);
    if (msg_dir::bind_in(lock, fd, handle->dir, name, what)) {
      *bound_name = n;
      return true;
    }
    if (errno != EADDRINUSE) return false;
  }
  return false;
}

// The handle's route to sap, made when it has none (replacing its least recently used
// one); null with errno ECONNREFUSED when nobody is bound there.
Route *route_to(msg_handle *handle, uint32_t sap) {
  Route *slot = &handle->routes[0];
  for (Route &r : handle->routes) {
    if (r.fd >= 0 && r.sap == sap) {
      r.last_used = ++handle->route_clock;
      return &r;
    }
    if (slot->fd >= 0 && (r.fd < 0 || r.last_used < slot->last_used)) slot = &r;
  }
  drop_route(handle, *slot);

  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // Room for the largest datagram; the kernel doubles the value and caps it at its limit,
  // which still leaves more than one largest message.
  const int buffer = static_cast<int>(2 * (sizeof(WireHeader) + MSG_PAYLOAD_MAX));
  uint32_t name = 0;
  if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer) != 0 ||
      !bind_route(handle, fd, &name)) {
    const int e = errno;
    close(fd);
    errno = e;
    return nullptr;
  }
  *slot = Route{fd, sap, name, ++handle->route_clock, false, 0};
  char target[16];
  std::snprintf(target, sizeof target, "%u", sap);
  sockaddr_un to;
  const socklen_t to_len = msg_dir::address(handle->dir, target, &to);
  if (connect(fd, reinterpret_cast<const sockaddr *>(&to), to_len) != 0) {
    const int e = errno == ENOENT ? ECONNREFUSED : errno;
    drop_route(handle, *slot);
    errno = e;
    return nullptr;
  }
  return slot;
}

// Sends one datagram on the route, waiting at most MSG_SEND_TIMEOUT_MS for room; a route
// whose destination took nothing since it last stalled gets no wait at all.
int send_on(Route &route, msghdr &out) {
  if (route.stalled && unread_bytes(route) < route.unread_at_stall) route.stalled = false;
  const Deadline deadline(route.stalled ? 0 : MSG_SEND_TIMEOUT_MS);
  for (;;) {
    if (sendmsg(route.fd, &out, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    const int left = deadline.remaining_ms();
    if (left == 0) {
      route.stalled = true;
      route.unread_at_stall = unread_bytes(route);
      errno = EAGAIN;
      return -1;
    }
    pollfd room{route.fd, POLLOUT, 0};
    if (poll(&room, 1, left) < 0 && errno != EINTR) return -1;
  }
}

int deliver_by_socket(msg_handle *sender, uint32_t sap, uint32_t opcode, const void *data,
                      uint32_t length) {
  WireHeader header{MSG_WIRE_MAGIC, opcode, MSG_NODE_LOCAL, sender->sap, length};
  iovec parts[2] = {{&header, sizeof header}, {const_cast<void *>(data), length}};
  msghdr out{};
  out.msg_iov = parts;
  out.msg_iovlen = length != 0 ? 2 : 1;
  // A destination that went away and came back refuses on the old route: one new try.
  for (int attempt = 0;; ++attempt) {
    Route *route = route_to(sender, sap);
    if (route == nullptr) return -1;
    if (send_on(*route, out) == 0) return 0;
    if (errno != ECONNREFUSED || attempt == 1) return -1;
    drop_route(sender, *route);
  }
}

// ---- Receiving from other processes ----

// Whether path is the socket of SAP sap in dir, or one of its sending sockets.
bool is_socket_of(const msg_handle *handle, uint32_t sap, std::string_view path) {
  char own[MSG_DIR_MAX + 16];
  const int n = std::snprintf(own, sizeof own, "%s/%u", handle->dir, sap);
  const std::string_view base(own, static_cast<size_t>(n));
  if (path.substr(0, base.size()) != base) return false;
  const std::string_view rest = path.substr(base.size());
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest[0] != '.') return false;
  for (const char c : rest.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether the kernel's record of the sender names a user that may talk to the handle.
bool sent_by_allowed_user(const msg_handle *handle, msghdr &in) {
  if ((in.msg_flags & MSG_CTRUNC) != 0) return false;
  for (cmsghdr *c = CMSG_FIRSTHDR(&in); c != nullptr; c = CMSG_NXTHDR(&in, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
    ucred sender;
    std::memcpy(&sender, CMSG_DATA(c), sizeof sender);
    return sender.uid == handle->uid || sender.uid == 0;
  }
  return false;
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
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
  msghdr in{};
  in.msg_name = &from;
  in.msg_namelen = sizeof from;
  in.msg_iov = parts;
  in.msg_iovlen = payload_size != 0 ? 2 : 1;
  in.msg_control = control;
  in.msg_controllen = sizeof control;
  const ssize_t got = recvmsg(handle->fd, &in, MSG_DONTWAIT);
  if (got < 0)
    return errno == EAGAIN || errno == EINTR ? ReadResult::kNothing : ReadResult::kFailed;

  const size_t path_room = in.msg_namelen > offsetof(sockaddr_un, sun_path)
                               ? in.msg_namelen - offsetof(sockaddr_un, sun_path)
                               : 0;
  const std::string_view from_path(from.sun_path, strnlen(from.sun_path, path_room));
  const bool sound = static_cast<size_t>(got) == total && (in.msg_flags & MSG_TRUNC) == 0 &&
                     sent_by_allowed_user(handle, in) && header.magic == MSG_WIRE_MAGIC &&
                     header.length == payload_size && header.sender_node == MSG_NODE_LOCAL &&
                     is_socket_of(handle, header.sender_sap, from_path);
  if (!sound) return ReadResult::kNothing;
  m->opcode = header.opcode;
  m->sender_node = header.sender_node;
  m->sender_sap = header.sender_sap;
  *out = m.release();
  return ReadResult::kMessage;
}

// Index of opcode's slot in the handle's option table; option_count when it has none.
uint32_t option_slot(const msg_handle *handle, uint32_t opcode) {
  uint32_t i = 0;
  while (i < handle->option_count && handle->options[i].opcode != opcode) ++i;
  return i;
}

// Removes the socket files of the handles that this process opened and has not closed,
// in dir (null: in every directory), for a process at its end; their sockets stay open.
void unlink_own_sockets(const char *dir) {
  const std::lock_guard<std::mutex> guard(g_lock);
  const pid_t self = getpid();
  for (msg_handle *h = g_open_handles; h != nullptr; h = h->next_open) {
    if (h->owner != self || (dir != nullptr && std::strcmp(h->dir, dir) != 0)) continue;
    char name[32];
    std::snprintf(name, sizeof name, "%u", h->sap);
    sockaddr_un addr;
    if (msg_dir::address(h->dir, name, &addr) != 0) unlink(addr.sun_path);
    for (const Route &r : h->routes) {
      std::snprintf(name, sizeof name, "%u.%u", h->sap, r.name);
      if (r.fd >= 0 && msg_dir::address(h->dir, name, &addr) != 0) unlink(addr.sun_path);
    }
  }
}

// A process that exits without closing its handles leaves no socket files behind; one
// that is killed does, and the next process to bind the SAP replaces them.
void unlink_own_sockets_at_exit() {
  static const bool registered = std::atexit([] { unlink_own_sockets(nullptr); }) == 0;
  (void)registered;
}

// Frees a handle whose open failed or that is closed, keeping errno.
void release(msg_handle *handle) {
  const int e = errno;
  for (Route &r : handle->routes) drop_route(handle, r);
  if (handle->fd >= 0) close(handle->fd);
  if (handle->wake_fd >= 0) close(handle->wake_fd);
  std::free(handle);
  errno = e;
}

}  // namespace

int msg_domain_set(const char *name) {
  if (name == nullptr || !is_domain_name(name)) {
    errno = EINVAL;
    return -1;
  }
  const std::lock_guard<std::mutex> guard(g_lock);
  std::strcpy(g_domain, name);
  g_domain_chosen = true;
  return 0;
}

int msg_location_get(msg_location *where) {
  if (where == nullptr) {
    errno = EINVAL;
    return -1;
  }
  {
    const std::lock_guard<std::mutex> guard(g_lock);
    current_domain(where->domain);
  }
  return msg_dir::directory_of(where->domain, where->dir) ? 0 : -1;
}

socklen_t msg_socket_address(uint32_t node, uint32_t sap, struct sockaddr_un *addr) {
  msg_location where;
  if (node != MSG_NODE_LOCAL || msg_location_get(&where) != 0) return 0;
  char name[16];
  std::snprintf(name, sizeof name, "%u", sap);
  return msg_dir::address(where.dir, name, addr);
}

const char *msg_open_failure(void) {
  return msg_dir::failure_text();
}

void msg_domain_tidy(void) {
  msg_location where;
  if (msg_location_get(&where) != 0) return;
  unlink_own_sockets(where.dir);
  msg_dir::tidy(where.dir);
}

msg_handle_t *msg_open(uint32_t sap) {
  msg_dir::fail_text("%s", "");
  msg_location where;
  if (msg_location_get(&where) != 0) return nullptr;
  auto *handle = static_cast<msg_handle *>(std::calloc(1, sizeof(msg_handle)));
  if (handle == nullptr) {
    msg_dir::fail_text("no memory for a transport handle");
    errno = ENOMEM;
    return nullptr;
  }
  for (Route &r : handle->routes) r.fd = -1;
  std::strcpy(handle->dir, where.dir);
  handle->sap = sap;
  handle->owner = getpid();
  handle->uid = geteuid();
  handle->fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  handle->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int on = 1;
  if (handle->fd < 0 || handle->wake_fd < 0 ||
      setsockopt(handle->fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
    msg_dir::fail_text("cannot make a socket for SAP %u: %s", sap, std::strerror(errno));
    release(handle);
    return nullptr;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%u", sap);
  char what[128];
  std::snprintf(what, sizeof what, "SAP %u in domain %s", sap, where.domain);
  if (!msg_dir::bind_in(msg_dir::Lock(where.dir, msg_dir::Lock::kCreate), handle->fd, where.dir,
                        name, what)) {
    release(handle);
    return nullptr;
  }
  unlink_own_sockets_at_exit();
  const std::lock_guard<std::mutex> guard(g_lock);
  handle->next_open = g_open_handles;
  g_open_handles = handle;
  return handle;
}

void msg_close(msg_handle_t *handle) {
  if (handle == nullptr) return;
  bool last_in_dir = true;
  {
    const std::lock_guard<std::mutex> guard(g_lock);
    for (msg_handle **link = &g_open_handles; *link != nullptr;) {
      if (*link == handle) {
        *link = handle->next_open;
        continue;
      }
      if (std::strcmp((*link)->dir, handle->dir) == 0) last_in_dir = false;
      link = &(*link)->next_open;
    }
  }
  while (msg *m = take_queued(handle)) msg_free(m);
  char dir[MSG_DIR_MAX];
  std::strcpy(dir, handle->dir);
  char name[16];
  std::snprintf(name, sizeof name, "%u", handle->sap);
  const int e = errno;  // a close leaves the error of what came before it
  release(handle);
  msg_dir::unlink_if_stale(dir, name);
  if (last_in_dir) msg_dir::remove_if_empty(dir);
  errno = e;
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
  if (node != MSG_NODE_LOCAL) return fail(handle, ECONNREFUSED);
  int rc = deliver_locally(handle, sap, opcode, data, length);
  if (rc == 1) rc = deliver_by_socket(handle, sap, opcode, data, length);
  if (rc != 0) return fail(handle, errno);
  if (handle->fault_armed) --handle->fault_after;
  return 0;
}

msg_t *msg_recv(msg_handle_t *handle, int timeout_ms) {
  if (handle == nullptr) return fail_null(nullptr, EINVAL);
  // The deadline is fixed once: datagrams that are dropped, however many keep arriving,
  // never extend the wait.
  const Deadline deadline(timeout_ms);
  for (bool polled = false;; polled = true) {
    if (msg *m = take_queued(handle)) return m;
    const int left = deadline.remaining_ms();
    if (polled && left == 0) return fail_null(handle, ETIMEDOUT);
    pollfd ready[2] = {{handle->fd, POLLIN, 0}, {handle->wake_fd, POLLIN, 0}};
    const int n = poll(ready, 2, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail_null(handle, errno);
    if (n == 0) return fail_null(handle, ETIMEDOUT);
    if (ready[0].revents == 0) continue;  // a message queued from within the process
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
