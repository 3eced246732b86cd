// Where a SAP lives for a handle, and how a sending socket reaches it (model in msg.h): in
// the handle's own directory; for a handle of root, at an operator it has heard from,
// whose socket lies in a directory of that operator's; for a handle of another user,
// after its own directory, in root's, whose services may take its requests.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/msg_dir.h"
#include "platform/msg_internal.h"
#include "platform/msg_operators.h"

namespace msg_internal {
namespace {

thread_local char t_send_failure[512];

void send_fail_text(const char *format, ...) __attribute__((format(printf, 1, 2)));
void send_fail_text(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(t_send_failure, sizeof t_send_failure, format, args);
  va_end(args);
}

// Connects fd to the socket of sap in dir: 0 or an error number.
int connect_in(int fd, const char *dir, uint32_t sap) {
  char name[16];
  std::snprintf(name, sizeof name, "%u", sap);
  sockaddr_un to;
  const socklen_t length = msg_dir::address(dir, name, &to);
  if (length == 0) return ENAMETOOLONG;
  return connect(fd, reinterpret_cast<const sockaddr *>(&to), length) == 0 ? 0 : errno;
}

// Connects fd to the peer's socket: 0 or an error number (ECONNREFUSED when it is gone).
// The operator owns the directory and could put a link to any socket there, root's own
// among them, so the socket is opened without following links, must be a socket of the
// operator's, and is connected to through that very file.
int connect_to_peer(int fd, const Peer &peer) {
  char path[MSG_DIR_MAX + 16];
  std::snprintf(path, sizeof path, "%s/%u", peer.dir, peer.sap);
  const int file = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return errno == ENOENT ? ECONNREFUSED : errno;
  struct stat st;
  int error = fstat(file, &st) != 0 ? errno : 0;
  if (error == 0 && (!S_ISSOCK(st.st_mode) || st.st_uid != peer.uid)) error = ECONNREFUSED;
  if (error == 0) {
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::snprintf(to.sun_path, sizeof to.sun_path, "/proc/self/fd/%d", file);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
      error = errno == ENOENT ? ECONNREFUSED : errno;
  }
  close(file);
  return error;
}

// Whether the peer's socket still takes datagrams; when that cannot be told, it does: a
// live peer's place is never given to another.
bool peer_lives(const Peer &peer) {
  const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const bool lives = probe < 0 || connect_to_peer(probe, peer) != ECONNREFUSED;
  if (probe >= 0) close(probe);
  return lives;
}

Peer *find_peer(msg_handle *handle, uint32_t sap) {
  for (Peer &p : handle->peers)
    if (p.known && p.sap == sap) return &p;
  return nullptr;
}

// Says why the calling process may not reach sap in root's directory dir.
void explain_refusal(const msg_handle *handle, const char *dir, uint32_t sap) {
  const msg_dir::UserText user(geteuid());
  const char *group = msg_operators::group_name();
  gid_t gid;
  const bool group_exists = msg_operators::group_id(&gid);
  struct stat st;
  if (!group_exists || !msg_operators::is_member(getpid(), geteuid()))
    send_fail_text(
        "%s may not ask the services of root in domain %s (%s): only members of group %s "
        "may%s",
        user.text, domain_of(handle), dir, group,
        group_exists ? "" : ", and this system has no such group");
  else if (stat(dir, &st) == 0 && (st.st_gid != gid || (st.st_mode & 010) == 0))
    send_fail_text("root's domain %s (%s) is not open to group %s", domain_of(handle), dir, group);
  else
    send_fail_text("SAP %u of root in domain %s (%s/%u) takes no requests from operators", sap,
                   domain_of(handle), dir, sap);
}

}  // namespace

bool learn_peer(msg_handle *handle, uint32_t sap, uid_t uid, std::string_view dir) {
  // An operator's domain directory is named after the domain, as every user's is.
  if (dir.empty() || dir[0] != '/' || dir.size() >= MSG_DIR_MAX ||
      dir.substr(dir.rfind('/') + 1) != domain_of(handle))
    return false;
  // A SAP that root holds is root's; a live peer's stays that peer's.
  char name[16];
  std::snprintf(name, sizeof name, "%u", sap);
  if (msg_dir::is_bound(handle->dir, name)) return false;
  Peer *slot = find_peer(handle, sap);
  if (slot != nullptr && slot->uid == uid && dir == slot->dir) return true;
  if (slot != nullptr && peer_lives(*slot)) return false;
  for (Peer &p : handle->peers)
    if (slot == nullptr && (!p.known || !peer_lives(p))) slot = &p;
  if (slot == nullptr) return false;
  *slot = Peer{true, sap, uid, {}};
  dir.copy(slot->dir, dir.size());
  return true;
}

int connect_to(msg_handle *handle, int fd, uint32_t sap) {
  t_send_failure[0] = '\0';
  if (Peer *peer = handle->uid == 0 ? find_peer(handle, sap) : nullptr) {
    const int error = connect_to_peer(fd, *peer);
    if (error == ECONNREFUSED) peer->known = false;
    errno = error;
    return error == 0 ? 0 : -1;
  }
  int error = connect_in(fd, handle->dir, sap);
  const bool absent = error == ENOENT || error == ECONNREFUSED;
  char roots[MSG_DIR_MAX];
  if (absent && handle->uid != 0 && msg_dir::root_directory_of(domain_of(handle), roots)) {
    error = connect_in(fd, roots, sap);
    if (error == EACCES) explain_refusal(handle, roots, sap);
  }
  if (error == ENOENT) error = ECONNREFUSED;
  errno = error;
  return error == 0 ? 0 : -1;
}

const char *send_failure_text() {
  return t_send_failure;
}

}  // namespace msg_internal
