// The transport's directories: which one a user's domain lives in, made and checked so
// that no other user can plant, read or replace anything in it (model in msg.h). Their
// lock is in msg_dir_lock.cc, the binding of sockets in them in msg_dir_bind.cc.
#include "platform/msg_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/msg_operators.h"

namespace msg_dir {
namespace {

// Room that a socket's name needs behind the directory: "/" SAP "." route number.
constexpr size_t kNameRoom = 1 + 10 + 1 + 10;

thread_local char t_failure[kFailureTextMax];

// Where root's domains live.
constexpr const char *kRootBase = "/run/acfg";

// The fallback base of a user without a runtime directory: a name in /tmp that anyone
// could have made first.
int shared_base(char (&base)[MSG_DIR_MAX], uid_t uid) {
  return std::snprintf(base, sizeof base, "/tmp/acfg-%u", static_cast<unsigned>(uid));
}

// The base directory of the calling user: root's under /run, another user's in the
// session's runtime directory, else the shared fallback.
bool base_of(char (&base)[MSG_DIR_MAX]) {
  const uid_t uid = geteuid();
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  int n;
  if (uid == 0)
    n = std::snprintf(base, sizeof base, "%s", kRootBase);
  else if (runtime != nullptr && runtime[0] == '/')
    n = std::snprintf(base, sizeof base, "%s/acfg", runtime);
  else
    n = shared_base(base, uid);
  return n > 0 && static_cast<size_t>(n) < sizeof base;
}

// What a user can do about a path that another user holds: nothing but go elsewhere or
// have it removed, when that path is the shared fallback in /tmp.
const char *way_out(const char *path) {
  char shared[MSG_DIR_MAX];
  shared_base(shared, geteuid());
  return std::strcmp(path, shared) == 0
             ? "; another user made it first: set XDG_RUNTIME_DIR to a private directory of "
               "your own, or have root remove it"
             : "";
}

// Says why path, which open() refused as a directory (ELOOP, ENOTDIR), is not one.
void refuse_not_a_directory(const char *path) {
  struct stat st;
  if (lstat(path, &st) != 0) {
    fail_text("the transport directory %s is not a directory", path);
    return;
  }
  const char *what = S_ISLNK(st.st_mode) ? "a symbolic link" : "not a directory but a file";
  fail_text("the transport directory %s is %s of %s%s", path, what, UserText(st.st_uid).text,
            st.st_uid != geteuid() ? way_out(path) : "");
}

}  // namespace

int open_private_dir(const char *path, bool create, mode_t forbidden) {
  if (create && mkdir(path, 0700) != 0 && errno != EEXIST) {
    const int e = errno;
    fail_text("cannot create the transport directory %s: %s", path, std::strerror(e));
    errno = e;
    return -1;
  }
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ELOOP || e == ENOTDIR)
      refuse_not_a_directory(path);
    else
      fail_text("cannot open the transport directory %s: %s", path, std::strerror(e));
    errno = e;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  if (st.st_uid != geteuid() || (st.st_mode & forbidden) != 0) {
    if (st.st_uid != geteuid())
      fail_text("the transport directory %s belongs to %s, not to uid %u%s", path,
                UserText(st.st_uid).text, static_cast<unsigned>(geteuid()), way_out(path));
    else
      fail_text("the transport directory %s is open to other users (mode %03o)", path,
                static_cast<unsigned>(st.st_mode & 0777));
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

void let_through(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && (st.st_mode & 011) != 011) fchmod(fd, (st.st_mode & 0777) | 011);
}

void open_to_operators(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  gid_t gid;
  const bool operators = msg_operators::group_id(&gid);
  if (operators && st.st_gid != gid && fchown(fd, static_cast<uid_t>(-1), gid) != 0) return;
  const mode_t wanted = operators ? 0750 : 0700;
  if ((st.st_mode & 0777) != wanted) fchmod(fd, wanted);
}

UserText::UserText(uid_t uid) {
  passwd entry, *found = nullptr;
  char buffer[1024];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
    std::snprintf(text, sizeof text, "uid %u (%s)", static_cast<unsigned>(uid), found->pw_name);
  else
    std::snprintf(text, sizeof text, "uid %u", static_cast<unsigned>(uid));
}

bool is_domain_name(const char *name) {
  const size_t length = std::strlen(name);
  return length != 0 && length <= MSG_DOMAIN_MAX && std::strchr(name, '/') == nullptr &&
         std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool domain_of(const char *chosen, char (&domain)[MSG_DOMAIN_MAX + 1]) {
  const char *env = std::getenv("ACFG_MSG_DOMAIN");
  const char *name = chosen != nullptr ? chosen : env != nullptr && env[0] != '\0' ? env : "acfg";
  if (is_domain_name(name)) {
    std::strcpy(domain, name);
    return true;
  }
  // Quoted whole when short, else its start and its length.
  constexpr int kShown = 32;
  const size_t length = std::strlen(name);
  char length_text[32] = "";
  if (length > kShown) std::snprintf(length_text, sizeof length_text, " (%zu bytes)", length);
  fail_text(
      "ACFG_MSG_DOMAIN \"%.*s%s\"%s is not a transport domain: a domain is 1 to %d bytes "
      "without a \"/\", and neither \".\" nor \"..\"",
      kShown, name, length > kShown ? "..." : "", length_text, MSG_DOMAIN_MAX);
  errno = EINVAL;
  return false;
}

bool directory_of(const char *domain, char (&dir)[MSG_DIR_MAX]) {
  char base[MSG_DIR_MAX];
  const int n = base_of(base) ? std::snprintf(dir, sizeof dir, "%s/%s", base, domain) : -1;
  if (n < 0 || static_cast<size_t>(n) + kNameRoom >= sizeof dir) {
    fail_text("the transport directory of domain %s has too long a name", domain);
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

bool root_directory_of(const char *domain, char (&dir)[MSG_DIR_MAX]) {
  const int n = std::snprintf(dir, sizeof dir, "%s/%s", kRootBase, domain);
  return n > 0 && static_cast<size_t>(n) + kNameRoom < sizeof dir;
}

socklen_t address(const char *dir, const char *name, sockaddr_un *addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  const int n = std::snprintf(addr->sun_path, sizeof addr->sun_path, "%s/%s", dir, name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof addr->sun_path) return 0;
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(n) + 1);
}

void open_socket_to_operators(const char *dir, const char *name, bool open) {
  sockaddr_un addr;
  gid_t gid;
  if (geteuid() != 0 || address(dir, name, &addr) == 0) return;
  // Root alone writes in its domain directory: the path is the handle's own socket.
  if (open && msg_operators::group_id(&gid) &&
      fchownat(AT_FDCWD, addr.sun_path, static_cast<uid_t>(-1), gid, AT_SYMLINK_NOFOLLOW) == 0)
    chmod(addr.sun_path, 0660);
  else
    chmod(addr.sun_path, 0600);
}

const char *failure_text() {
  return t_failure;
}

void fail_text(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(t_failure, sizeof t_failure, format, args);
  va_end(args);
}

}  // namespace msg_dir
