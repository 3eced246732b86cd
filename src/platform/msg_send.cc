// Sending to other processes: a handle sends over a socket of its own for each of its
// last MSG_ROUTES_MAX destinations, so that what one destination leaves unread never takes
// the room that messages to the others need.
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>

#include "platform/msg_dir.h"
#include "platform/msg_internal.h"

namespace msg_internal {

namespace {

int unread_bytes(const Route &route) {
  int bytes = 0;
  return ioctl(route.fd, SIOCOUTQ, &bytes) == 0 ? bytes : 0;
}

// Binds fd under a fresh route name of the handle; false with errno.
bool bind_route(msg_handle *handle, int fd, uint32_t *bound_name) {
  char what[64];
  std::snprintf(what, sizeof what, "a sending socket of SAP %u", handle->sap);
  // A name may still be held by a child of ours that inherited it across fork().
  for (int attempt = 0; attempt < 16; ++attempt) {
    const uint32_t n = handle->next_route_name++;
    char name[32];
    std::snprintf(name, sizeof name, "%u.%u", handle->sap, n);
    if (msg_dir::bind_sending_socket(fd, handle->dir, name, what)) {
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
  if (connect_to(handle, fd, sap) != 0) {
    const int e = errno;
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
  SenderCredentials credentials;
  credentials.attach(out);
  // A destination that went away and came back refuses on the old route: one new try.
  for (int attempt = 0;; ++attempt) {
    Route *route = route_to(sender, sap);
    if (route == nullptr) return -1;
    if (send_on(*route, out) == 0) return 0;
    if (errno != ECONNREFUSED || attempt == 1) return -1;
    drop_route(sender, *route);
  }
}

}  // namespace

void drop_route(msg_handle *handle, Route &route) {
  if (route.fd < 0) return;
  close(route.fd);
  route.fd = -1;
  char name[32];
  std::snprintf(name, sizeof name, "%u.%u", handle->sap, route.name);
  msg_dir::unlink_if_stale(handle->dir, name);
}

}  // namespace msg_internal

using msg_internal::fail;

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
  int rc = msg_internal::deliver_locally(handle, sap, opcode, data, length);
  if (rc == 1) rc = msg_internal::deliver_by_socket(handle, sap, opcode, data, length);
  if (rc != 0) return fail(handle, errno);
  if (handle->fault_armed) --handle->fault_after;
  return 0;
}
