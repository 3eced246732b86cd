// Sending to other processes: a handle sends over a socket of its own for each
// destination, so that what one destination leaves unread never takes the room that
// messages to the others need. What finds no room waits on the route (msg_queue.cc).
#include <unistd.h>

#include <cstdio>

#include "platform/msg_dir.h"
#include "platform/msg_internal.h"

namespace msg_internal {

namespace {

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

bool idle(const Route &route) {
  return route.head == nullptr && route.given_up == 0;
}

// The slot for a new route: a free one, else the least recently used route with nothing
// waiting, else the route whose destination has taken nothing for longest, given up.
Route &free_slot(msg_handle *handle) {
  Route *slot = nullptr;
  for (Route &r : handle->routes) {
    if (r.fd < 0) return r;
    if (idle(r) && (slot == nullptr || r.last_used < slot->last_used)) slot = &r;
  }
  if (slot == nullptr) {
    slot = stalest_route(handle);
    give_up(*slot, EMFILE);
  }
  drop_route(handle, *slot);
  return *slot;
}

// The handle's route to sap, made when it has none; null with errno ECONNREFUSED when
// nobody is bound there.
Route *route_to(msg_handle *handle, uint32_t sap) {
  for (Route &r : handle->routes)
    if (r.fd >= 0 && r.sap == sap) {
      r.last_used = ++handle->route_clock;
      return &r;
    }
  Route &slot = free_slot(handle);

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
  slot = Route{};
  slot.fd = fd;
  slot.sap = sap;
  slot.name = name;
  slot.last_used = ++handle->route_clock;
  slot.owner = handle;
  if (connect_to(handle, fd, sap) != 0) {
    const int e = errno;
    drop_route(handle, slot);
    errno = e;
    return nullptr;
  }
  return &slot;
}

int deliver_by_socket(msg_handle *sender, uint32_t sap, uint32_t opcode, const void *data,
                      uint32_t length) {
  const std::lock_guard<std::mutex> guard(g_queue_lock);
  // What waits already goes first, and the destinations that took nothing are given up.
  pollfd unused[MSG_ROUTES_MAX];
  int64_t unused_at;
  pump(sender, unused, &unused_at);
  // A destination that went away and came back refuses on the old route: one new try.
  for (int attempt = 0;; ++attempt) {
    Route *route = route_to(sender, sap);
    if (route == nullptr) return -1;
    if (send_or_queue(*route, opcode, data, length) == 0) return 0;
    if (errno != ECONNREFUSED || attempt == 1) return -1;
    drop_route(sender, *route);
  }
}

}  // namespace

void drop_route(msg_handle *handle, Route &route) {
  if (route.fd < 0) return;
  discard_waiting(route);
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
