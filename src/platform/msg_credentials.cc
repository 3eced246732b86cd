// Who may talk to a handle: the credentials a sender attaches to each datagram, and the
// kernel's record of them and the sending socket's name checked against the handle's
// rules (model in msg.h).
//
// Both sides speak of the effective user. The kernel attaches the sender's real user
// when the sender attaches nothing, so a setuid-root client, whose handle lives among
// root's, would be taken for the user who ran it; a sender therefore attaches its
// effective user and group itself, which the kernel lets it claim and checks.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/msg_dir.h"
#include "platform/msg_internal.h"
#include "platform/msg_operators.h"

namespace msg_internal {
namespace {

// The kernel's record of the sender; false when the datagram has none, or its control
// data was cut.
bool credentials_of(const msghdr &in, ucred *sender) {
  if ((in.msg_flags & MSG_CTRUNC) != 0) return false;
  for (const cmsghdr *c = CMSG_FIRSTHDR(&in); c != nullptr;
       c = CMSG_NXTHDR(const_cast<msghdr *>(&in), const_cast<cmsghdr *>(c))) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
    std::memcpy(sender, CMSG_DATA(c), sizeof *sender);
    return true;
  }
  return false;
}

// The directory of path when path is the socket of sap ("<dir>/<sap>") or one of its
// sending sockets ("<dir>/<sap>.<n>"); empty otherwise.
std::string_view directory_of_socket(std::string_view path, uint32_t sap) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  std::string_view name = path.substr(slash + 1);
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%u", sap);
  if (name.substr(0, static_cast<size_t>(n)) != std::string_view(digits, static_cast<size_t>(n)))
    return {};
  name.remove_prefix(static_cast<size_t>(n));
  if (!name.empty()) {
    if (name.size() < 2 || name[0] != '.') return {};
    for (const char c : name.substr(1))
      if (c < '0' || c > '9') return {};
  }
  return path.substr(0, slash);
}

// Whether dir is root's directory of the handle's domain.
bool is_roots_directory(const msg_handle *handle, std::string_view dir) {
  char roots[MSG_DIR_MAX];
  return msg_dir::root_directory_of(domain_of(handle), roots) && dir == roots;
}

// An operator asking a handle of root: a message of an opcode that the handle takes from
// operators, asking for its answer at the sender's own SAP (the first word), from a
// member of the operators' group whose SAP is not one of root's.
bool asked_by_operator(msg_handle *handle, const ucred &sender, const WireHeader &header,
                       std::string_view from_dir, const unsigned char *payload) {
  uint32_t answer_to = 0;
  if (header.length >= sizeof answer_to) std::memcpy(&answer_to, payload, sizeof answer_to);
  return (msg_options_get(handle, header.opcode) & MSG_OPT_OPERATORS) != 0 &&
         header.length >= sizeof answer_to && answer_to == header.sender_sap &&
         msg_operators::is_member(sender.pid, sender.uid) &&
         learn_peer(handle, header.sender_sap, sender.uid, from_dir);
}

}  // namespace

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

bool accept_sender(msg_handle *handle, const msghdr &in, const WireHeader &header,
                   std::string_view from_path, const unsigned char *payload) {
  ucred sender;
  const std::string_view from_dir = directory_of_socket(from_path, header.sender_sap);
  if (!credentials_of(in, &sender) || from_dir.empty()) return false;
  if (sender.uid == handle->uid) return from_dir == handle->dir;
  if (sender.uid == 0) return from_dir == handle->dir || is_roots_directory(handle, from_dir);
  return handle->uid == 0 && asked_by_operator(handle, sender, header, from_dir, payload);
}

}  // namespace msg_internal
