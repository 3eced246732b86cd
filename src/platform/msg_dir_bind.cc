// Binding sockets in a domain directory: a stale socket file is replaced, a live one or
// another user's never (model in msg.h).
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/msg_dir.h"

namespace msg_dir {
namespace {

// Whether a datagram socket still listens at addr: a socket file whose socket has been
// closed refuses a connection, a live one takes it (or, when it is connected elsewhere,
// refuses with another error, which also tells that it lives).
bool is_stale(const sockaddr_un &addr, socklen_t length) {
  const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool stale = connect(probe, reinterpret_cast<const sockaddr *>(&addr), length) != 0 &&
                     errno == ECONNREFUSED;
  close(probe);
  return stale;
}

}  // namespace

bool bind_in(const Lock &lock, int fd, const char *dir, const char *name, const char *what) {
  return lock.held() && bind_sending_socket(fd, dir, name, what);
}

bool bind_sending_socket(int fd, const char *dir, const char *name, const char *what) {
  sockaddr_un addr;
  const socklen_t length = address(dir, name, &addr);
  if (length == 0) {
    fail_text("%s: %s/%s is too long a socket name", what, dir, name);
    errno = ENAMETOOLONG;
    return false;
  }
  const auto *sa = reinterpret_cast<const sockaddr *>(&addr);
  if (bind(fd, sa, length) == 0) return true;
  if (errno != EADDRINUSE) {
    const int e = errno;
    fail_text("%s: cannot bind %s: %s", what, addr.sun_path, std::strerror(e));
    errno = e;
    return false;
  }
  struct stat st;
  if (lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid() &&
      is_stale(addr, length) && unlink(addr.sun_path) == 0 && bind(fd, sa, length) == 0)
    return true;
  if (lstat(addr.sun_path, &st) == 0 && st.st_uid != geteuid())
    fail_text("%s is held by %s (%s)", what, UserText(st.st_uid).text, addr.sun_path);
  else if (lstat(addr.sun_path, &st) == 0 && !S_ISSOCK(st.st_mode))
    fail_text("%s is taken by a file that is not a socket (%s)", what, addr.sun_path);
  else
    fail_text("%s is bound by a running process (%s)", what, addr.sun_path);
  errno = EADDRINUSE;
  return false;
}

void unlink_if_stale(const char *dir, const char *name) {
  sockaddr_un addr;
  const socklen_t length = address(dir, name, &addr);
  struct stat st;
  if (length != 0 && lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode) &&
      st.st_uid == geteuid() && is_stale(addr, length))
    unlink(addr.sun_path);
}

// Whether dir/name is a socket file whose status passes owned(st) and that a live
// process holds; the status is checked before the probe, which costs a connection.
template <typename Owned>
bool is_live_socket(const char *dir, const char *name, Owned owned) {
  sockaddr_un addr;
  const socklen_t length = address(dir, name, &addr);
  struct stat st;
  return length != 0 && lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode) && owned(st) &&
         !is_stale(addr, length);
}

bool is_bound(const char *dir, const char *name) {
  return is_live_socket(dir, name, [](const struct stat &st) { return st.st_uid == geteuid(); });
}

bool is_open_to_operators(const char *dir, const char *name, gid_t operators) {
  return is_live_socket(dir, name, [operators](const struct stat &st) {
    return st.st_uid == 0 && st.st_gid == operators && (st.st_mode & 0060) == 0060;
  });
}

}  // namespace msg_dir
