// Messages that found no room at their receivers (model in msg.h): they wait in the
// sender's memory, in order for each destination, and go out as the receivers take what
// they have. Nothing here runs on a thread of its own: every call on a handle moves its
// routes on, so a sender never waits for a receiver, and a receiver that is slow or never
// reads costs only memory within the limits, until it is given up and told so.
#include <linux/sockios.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/msg_internal.h"

namespace msg_internal {

std::mutex g_queue_lock;

namespace {

msg_delivery_limits g_limits = {MSG_QUEUE_DESTINATION_MAX, MSG_QUEUE_TOTAL_MAX,
                                MSG_DELIVERY_TIMEOUT_MS, MSG_LINGER_MS};
uint64_t g_waiting_bytes = 0;  // headers and payloads, on every route of the process
Route *g_waiting = nullptr;    // the routes with waiting messages

constexpr uint32_t kHeader = sizeof(WireHeader);

int unread_bytes(const Route &route) {
  int bytes = 0;
  return ioctl(route.fd, SIOCOUTQ, &bytes) == 0 ? bytes : 0;
}

bool no_room(int e) {
  return e == EAGAIN || e == EWOULDBLOCK;
}

bool receiver_gone(int e) {
  return e == ECONNREFUSED || e == ECONNRESET || e == ENOTCONN || e == EPIPE || e == ENOENT;
}

// One datagram on the route, without waiting: 0, or -1 with errno.
int send_datagram(const Route &route, uint32_t opcode, const void *data, uint32_t length) {
  WireHeader header{MSG_WIRE_MAGIC, opcode, MSG_NODE_LOCAL, route.owner->sap, length};
  iovec parts[2] = {{&header, sizeof header}, {const_cast<void *>(data), length}};
  msghdr out{};
  out.msg_iov = parts;
  out.msg_iovlen = length != 0 ? 2 : 1;
  SenderCredentials credentials;
  credentials.attach(out);
  for (;;) {
    if (sendmsg(route.fd, &out, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return 0;
    if (errno != EINTR) return -1;
  }
}

void waiting_add(Route &route) {
  route.waiting_prev = nullptr;
  route.waiting_next = g_waiting;
  if (g_waiting != nullptr) g_waiting->waiting_prev = &route;
  g_waiting = &route;
}

void waiting_remove(Route &route) {
  if (route.waiting_prev != nullptr)
    route.waiting_prev->waiting_next = route.waiting_next;
  else if (g_waiting == &route)
    g_waiting = route.waiting_next;
  if (route.waiting_next != nullptr) route.waiting_next->waiting_prev = route.waiting_prev;
  route.waiting_prev = route.waiting_next = nullptr;
}

// Frees what waits on the route.
void discard(Route &route) {
  if (route.head == nullptr) return;
  while (Queued *q = route.head) {
    route.head = q->next;
    std::free(q);
  }
  route.tail = nullptr;
  g_waiting_bytes -= route.queued_bytes;
  route.queued_bytes = 0;
  route.queued_messages = 0;
  waiting_remove(route);
}

// The reason of a give-up, in the words of the sender's line about it.
void describe(const Route &route, const msg_given_up &notice, char *text, size_t room) {
  switch (notice.error) {
    case ETIMEDOUT:
      std::snprintf(text, room, "it took nothing for %u ms", notice.waited_ms);
      break;
    case ENOBUFS:
      std::snprintf(text, room, "more than %u bytes would have waited for it",
                    g_limits.destination_bytes);
      break;
    case ENOMEM:
      std::snprintf(text, room,
                    "the process had no room left for them (%llu bytes wait, at most %u), and "
                    "it had taken nothing for longest (%u ms)",
                    static_cast<unsigned long long>(g_waiting_bytes), g_limits.total_bytes,
                    notice.waited_ms);
      break;
    case EMFILE:
      std::snprintf(text, room,
                    "%d destinations had messages waiting, and it had taken nothing for longest "
                    "(%u ms)",
                    MSG_ROUTES_MAX, notice.waited_ms);
      break;
    case ESHUTDOWN:
      std::snprintf(text, room, "SAP %u closed and it took nothing for %u ms", route.owner->sap,
                    notice.waited_ms);
      break;
    case ECONNREFUSED:
      std::snprintf(text, room, "its receiver has gone");
      break;
    default:
      std::snprintf(text, room, "%s", std::strerror(notice.error));
  }
}

// Sends the route's notice if it waits and there is room: false when the receiver has
// gone, and so there is nobody left to tell.
bool try_notice(Route &route) {
  if (!route.notice_waiting) return true;
  const int unread = unread_bytes(route);
  if (send_datagram(route, MSG_OPC_GIVEN_UP, &route.notice, sizeof route.notice) != 0) {
    if (no_room(errno)) return true;
    route.notice_waiting = false;
    route.given_up = 0;
    return false;
  }
  route.notice_waiting = false;
  route.unread_before_notice = unread;
  return true;
}

// Whether sends to the route's destination may go again after a give-up: once it has read
// on, taking at least as much of ours as the notice added (when it has taken the notice,
// nothing of ours is left unread).
bool moved_on(Route &route) {
  if (route.given_up == 0 || !try_notice(route)) return true;
  if (route.notice_waiting || unread_bytes(route) > route.unread_before_notice) return false;
  route.given_up = 0;
  return true;
}

// A message that was refused, and so given up with those that wait.
struct Refused {
  uint32_t opcode;
  uint32_t length;
};

void abandon(Route &route, int error, const Refused *refused) {
  const int64_t now = now_ms();
  msg_given_up notice{};
  notice.error = error;
  notice.opcode = route.head != nullptr ? route.head->opcode
                  : refused != nullptr  ? refused->opcode
                                        : 0;
  notice.messages = route.queued_messages + (refused != nullptr ? 1 : 0);
  const uint64_t bytes = route.queued_bytes - uint64_t{kHeader} * route.queued_messages +
                         (refused != nullptr ? refused->length : 0);
  notice.bytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
  notice.waited_ms = route.head != nullptr
                         ? static_cast<uint32_t>(std::max<int64_t>(now - route.progress_ms, 0))
                         : 0;
  if (notice.messages == 0) return;
  char why[192];
  describe(route, notice, why, sizeof why);
  discard(route);
  std::fprintf(stderr, "msg: SAP %u gave up %u message%s (%u bytes) for SAP %u: %s\n",
               route.owner->sap, notice.messages, notice.messages == 1 ? "" : "s", notice.bytes,
               route.sap, why);
  if (error == ECONNREFUSED) return;
  route.notice = notice;
  route.notice_waiting = true;
  route.given_up = error;
  route.progress_ms = now;
  try_notice(route);
}

// A receiver takes its datagrams in order: one that holds none of ours, its queue kept
// full by other senders, or that has taken some of ours since we last looked, is reading,
// though nothing more of ours found room.
void note_reading(Route &route, int64_t now) {
  const int unread = unread_bytes(route);
  if (unread == 0 || unread < route.unread_when_waiting) route.progress_ms = now;
  route.unread_when_waiting = unread;
}

// Moves on what waits on one route: false when its receiver has gone.
bool drain(Route &route, int64_t now) {
  while (Queued *q = route.head) {
    if (send_datagram(route, q->opcode, q + 1, q->length) != 0) {
      if (no_room(errno)) break;
      const bool gone = receiver_gone(errno);
      abandon(route, gone ? ECONNREFUSED : errno, nullptr);
      return !gone;
    }
    route.head = q->next;
    if (route.head == nullptr) route.tail = nullptr;
    const uint64_t bytes = kHeader + q->length;
    route.queued_bytes -= bytes;
    g_waiting_bytes -= bytes;
    --route.queued_messages;
    std::free(q);
    route.progress_ms = now;
  }
  if (route.head == nullptr) {
    waiting_remove(route);
    return try_notice(route);
  }
  note_reading(route, now);
  if (now - route.progress_ms >= g_limits.timeout_ms) abandon(route, ETIMEDOUT, nullptr);
  return true;
}

bool busy(const Route &route) {
  return route.fd >= 0 && (route.head != nullptr || route.given_up != 0);
}

// In a child of fork() the messages that wait are its parent's to send: it starts with none.
void forget_parents_messages() {
  while (g_waiting != nullptr) discard(*g_waiting);
}

[[maybe_unused]] const int g_fork_handlers =
    pthread_atfork([] { g_queue_lock.lock(); }, [] { g_queue_lock.unlock(); },
                   [] {
                     g_queue_lock.unlock();
                     forget_parents_messages();
                   });

}  // namespace

int64_t now_ms() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

int send_or_queue(Route &route, uint32_t opcode, const void *data, uint32_t length) {
  if (!moved_on(route)) {
    errno = route.given_up;
    return -1;
  }
  if (route.head == nullptr) {
    if (send_datagram(route, opcode, data, length) == 0) return 0;
    if (receiver_gone(errno)) errno = ECONNREFUSED;
    if (!no_room(errno)) return -1;
  }
  const Refused refused{opcode, length};
  const uint64_t size = kHeader + length;
  if (route.queued_bytes + size > g_limits.destination_bytes) {
    abandon(route, ENOBUFS, &refused);
    errno = ENOBUFS;
    return -1;
  }
  while (g_waiting_bytes + size > g_limits.total_bytes) {
    Route *stalest = g_waiting;
    for (Route *r = g_waiting; r != nullptr; r = r->waiting_next)
      if (r->progress_ms < stalest->progress_ms) stalest = r;
    if (stalest == nullptr || stalest == &route) break;
    abandon(*stalest, ENOMEM, nullptr);
  }
  auto *q = g_waiting_bytes + size <= g_limits.total_bytes
                ? static_cast<Queued *>(std::malloc(sizeof(Queued) + length))
                : nullptr;
  if (q == nullptr) {
    abandon(route, ENOMEM, &refused);
    errno = ENOMEM;
    return -1;
  }
  *q = Queued{nullptr, opcode, length};
  if (length != 0) std::memcpy(q + 1, data, length);
  if (route.head == nullptr) {
    route.head = q;
    route.progress_ms = now_ms();
    route.unread_when_waiting = unread_bytes(route);
    waiting_add(route);
  } else {
    route.tail->next = q;
  }
  route.tail = q;
  ++route.queued_messages;
  route.queued_bytes += size;
  g_waiting_bytes += size;
  return 0;
}

int pump(msg_handle *handle, pollfd *ready, int64_t *give_up_at) {
  const int64_t now = now_ms();
  *give_up_at = -1;
  int count = 0;
  for (Route &r : handle->routes) {
    if (r.fd < 0 || (r.head == nullptr && !r.notice_waiting)) continue;
    if (!drain(r, now)) {
      drop_route(handle, r);
      continue;
    }
    if (r.head == nullptr && !r.notice_waiting) continue;
    ready[count++] = pollfd{r.fd, POLLOUT, 0};
    if (r.head != nullptr) {
      const int64_t at = r.progress_ms + g_limits.timeout_ms;
      *give_up_at = *give_up_at < 0 ? at : std::min(*give_up_at, at);
    }
  }
  return count;
}

void give_up(Route &route, int error) {
  abandon(route, error, nullptr);
}

Route *stalest_route(msg_handle *handle) {
  Route *stalest = nullptr;
  for (Route &r : handle->routes)
    if (busy(r) && (stalest == nullptr || r.progress_ms < stalest->progress_ms)) stalest = &r;
  return stalest;
}

void discard_waiting(Route &route) {
  discard(route);
  route.given_up = 0;
  route.notice_waiting = false;
}

void linger(msg_handle *handle, std::unique_lock<std::mutex> &lock, int64_t start) {
  for (;;) {
    pollfd ready[MSG_ROUTES_MAX];
    int64_t unused;
    pump(handle, ready, &unused);
    const int64_t now = now_ms();
    int64_t wake = start + g_limits.timeout_ms;
    int count = 0;
    for (Route &r : handle->routes) {
      if (r.fd < 0 || (r.head == nullptr && !r.notice_waiting)) continue;
      if (now - r.progress_ms >= g_limits.linger_ms || now - start >= g_limits.timeout_ms) {
        if (r.head != nullptr) abandon(r, ESHUTDOWN, nullptr);
        r.notice_waiting = false;  // it read nothing for the whole linger: it is not told
        continue;
      }
      wake = std::min(wake, r.progress_ms + g_limits.linger_ms);
      ready[count++] = pollfd{r.fd, POLLOUT, 0};
    }
    if (count == 0) return;
    lock.unlock();
    poll(ready, static_cast<nfds_t>(count), static_cast<int>(std::max<int64_t>(wake - now, 0)));
    lock.lock();
  }
}

}  // namespace msg_internal

void msg_delivery_limits_get(msg_delivery_limits *limits) {
  if (limits == nullptr) return;
  const std::lock_guard<std::mutex> guard(msg_internal::g_queue_lock);
  *limits = msg_internal::g_limits;
}

int msg_delivery_limits_set(const msg_delivery_limits *limits) {
  if (limits == nullptr || limits->destination_bytes == 0 || limits->timeout_ms == 0 ||
      limits->linger_ms == 0 || limits->total_bytes < limits->destination_bytes) {
    errno = EINVAL;
    return -1;
  }
  const std::lock_guard<std::mutex> guard(msg_internal::g_queue_lock);
  msg_internal::g_limits = *limits;
  return 0;
}

int msg_given_up_get(const msg_t *message, msg_given_up *notice) {
  if (message == nullptr || notice == nullptr || message->opcode != MSG_OPC_GIVEN_UP ||
      message->size != sizeof *notice) {
    errno = EINVAL;
    return -1;
  }
  std::memcpy(notice, message->payload, sizeof *notice);
  return 0;
}
