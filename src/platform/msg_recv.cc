// Receiving: messages queued from within the process first, then datagrams from other
// processes, each checked against the format and sender rules of msg.h before it is
// handed out.
#include <poll.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/msg_internal.h"

namespace msg_internal {

namespace {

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
                     header.magic == MSG_WIRE_MAGIC && header.length == payload_size &&
                     header.sender_node == MSG_NODE_LOCAL &&
                     accept_sender(handle, in, header, from_path, m->payload);
  if (!sound) return ReadResult::kNothing;
  m->opcode = header.opcode;
  m->sender_node = header.sender_node;
  m->sender_sap = header.sender_sap;
  *out = m.release();
  return ReadResult::kMessage;
}

}  // namespace

}  // namespace msg_internal

using msg_internal::fail_null;

msg_t *msg_recv(msg_handle_t *handle, int timeout_ms) {
  if (handle == nullptr) return fail_null(nullptr, EINVAL);
  // The deadline is fixed once: datagrams that are dropped, however many keep arriving,
  // never extend the wait, and the wakes for the handle's own sending never shorten it.
  const msg_internal::Deadline deadline(timeout_ms);
  for (bool polled = false;; polled = true) {
    if (msg *m = msg_internal::take_queued(handle)) return m;
    // The handle's socket, its queue within the process, and its routes that wait for
    // room at their receivers, which the wait moves on as they take what they have.
    pollfd ready[2 + MSG_ROUTES_MAX] = {{handle->fd, POLLIN, 0}, {handle->wake_fd, POLLIN, 0}};
    int64_t give_up_at;
    int routes;
    {
      const std::lock_guard<std::mutex> guard(msg_internal::g_queue_lock);
      routes = msg_internal::pump(handle, ready + 2, &give_up_at);
    }
    const int left = deadline.remaining_ms();
    if (polled && left == 0) return fail_null(handle, ETIMEDOUT);
    int wait = left;
    if (give_up_at >= 0) {
      const int64_t until = std::max<int64_t>(give_up_at - msg_internal::now_ms(), 0);
      if (wait < 0 || until < wait) wait = static_cast<int>(until);
    }
    const int n = poll(ready, static_cast<nfds_t>(2 + routes), wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail_null(handle, errno);
    // Otherwise a message from within the process, room at a receiver, a give-up due or
    // the deadline: the loop's top sees to each.
    if (ready[0].revents == 0) continue;
    msg *m = nullptr;
    switch (msg_internal::read_datagram(handle, &m)) {
      case msg_internal::ReadResult::kMessage:
        return m;
      case msg_internal::ReadResult::kNothing:
        break;
      case msg_internal::ReadResult::kFailed:
        return fail_null(handle, errno);
    }
  }
}
