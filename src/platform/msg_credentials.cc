// Who may talk to a handle: the kernel's record of a datagram's sender, checked against
// the handle's user.
#include <cstring>

#include "platform/msg_internal.h"

namespace msg_internal {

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
