// Who may talk to a handle: the credentials a sender attaches to each datagram, and the
// kernel's record of them checked against the handle's user.
//
// Both sides speak of the effective user. The kernel attaches the sender's real user
// when the sender attaches nothing, so a setuid-root client, whose handle lives among
// root's, would be taken for the user who ran it; a sender therefore attaches its
// effective user and group itself, which the kernel lets it claim and checks.
#include <unistd.h>

#include <cstring>

#include "platform/msg_internal.h"

namespace msg_internal {

SenderCredentials::SenderCredentials() {
  std::memset(control_, 0, sizeof control_);
  msghdr room{};
  room.msg_control = control_;
  room.msg_controllen = sizeof control_;
  cmsghdr *c = CMSG_FIRSTHDR(&room);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_CREDENTIALS;
  c->cmsg_len = CMSG_LEN(sizeof(ucred));
  const ucred own{getpid(), geteuid(), getegid()};
  std::memcpy(CMSG_DATA(c), &own, sizeof own);
}

void SenderCredentials::attach(msghdr &out) {
  out.msg_control = control_;
  out.msg_controllen = sizeof control_;
}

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

}  // namespace msg_internal
