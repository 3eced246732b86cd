// Receiving: messages queued from within the process first, then datagrams from other
// processes, each checked against the format and sender rules of msg.h before it is
// handed out.
#include <poll.h>
#include <sys/uio.h>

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
  // never extend the wait.
  const msg_internal::Deadline deadline(timeout_ms);
  for (bool polled = false;; polled = true) {
    if (msg *m = msg_internal::take_queued(handle)) return m;
    const int left = deadline.remaining_ms();
    if (polled && left == 0) return fail_null(handle, ETIMEDOUT);
    pollfd ready[2] = {{handle->fd, POLLIN, 0}, {handle->wake_fd, POLLIN, 0}};
    const int n = poll(ready, 2, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail_null(handle, errno);
    if (n == 0) return fail_null(handle, ETIMEDOUT);
    if (ready[0].revents == 0) continue;  // a message queued from within the process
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
