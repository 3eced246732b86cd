// Handles of this process: the list of open handles, and the queues of messages that
// handles of one process send each other, which skip the sockets so that a process
// talking to itself never waits for its own reader.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/msg_dir.h"
#include "platform/msg_internal.h"

namespace msg_internal {

std::mutex g_lock;
msg_handle *g_open_handles = nullptr;

namespace {

// The handle of this process bound to sap in dir; the caller holds g_lock. A child of
// fork() holds copies of its parent's handles whose sockets it shares but whose queues the
// parent would never see, so only handles opened by the calling process count.
msg_handle *find_open_handle(const char *dir, uint32_t sap) {
  const pid_t self = getpid();
  for (msg_handle *h = g_open_handles; h != nullptr; h = h->next_open)
    if (h->owner == self && h->sap == sap && std::strcmp(h->dir, dir) == 0) return h;
  return nullptr;
}

}  // namespace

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

void unlink_own_sockets(const char *dir) {
  const std::lock_guard<std::mutex> guard(g_lock);
  const pid_t self = getpid();
  for (msg_handle *h = g_open_handles; h != nullptr; h = h->next_open) {
    if (h->owner != self || (dir != nullptr && std::strcmp(h->dir, dir) != 0)) continue;
    char name[32];
    std::snprintf(name, sizeof name, "%u", h->sap);
    sockaddr_un addr;
    if (msg_dir::address(h->dir, name, &addr) != 0) unlink(addr.sun_path);
    const std::lock_guard<std::mutex> routes(g_queue_lock);
    for (const Route &r : h->routes) {
      std::snprintf(name, sizeof name, "%u.%u", h->sap, r.name);
      if (r.fd >= 0 && msg_dir::address(h->dir, name, &addr) != 0) unlink(addr.sun_path);
    }
  }
}

void unlink_own_sockets_at_exit() {
  static const bool registered =
      std::atexit([] {
        // What waits to go out is sent first, as msg_close would.
        {
          const std::lock_guard<std::mutex> guard(g_lock);
          const pid_t self = getpid();
          const int64_t start = now_ms();
          for (msg_handle *h = g_open_handles; h != nullptr; h = h->next_open) {
            if (h->owner != self) continue;
            std::unique_lock<std::mutex> lock(g_queue_lock);
            linger(h, lock, start);
          }
        }
        unlink_own_sockets(nullptr);
      }) == 0;
  (void)registered;
}

}  // namespace msg_internal
