// The transport's directories: which one a user's domain lives in, made and checked so
// that no other user can plant, read or replace anything in it, and locked within a bound
// (model in msg.h).
#include "platform/msg_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

thread_local char t_failure[512];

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

// Opens path, making it with mode 0700 when missing, and keeps it only when it is a
// directory of the calling user whose mode has none of the forbidden bits: never a
// symbolic link, never a directory that another user made or may write into. ENOENT when
// it is not there (or was removed between its making and its opening).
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

// Root's base lets everyone through, without a listing (mode 0711): operators reach
// root's domains that way, and anyone else can be told who may.
void let_through(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && (st.st_mode & 011) != 011) fchmod(fd, (st.st_mode & 0777) | 011);
}

// Root's domain directory: the operators' group may pass through it to reach the sockets
// opened to it (root, that group, mode 0710); without such a group, closed (0700).
void open_to_operators(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  gid_t gid;
  const bool operators = msg_operators::group_id(&gid);
  if (operators && st.st_gid != gid && fchown(fd, static_cast<uid_t>(-1), gid) != 0) return;
  const mode_t wanted = operators ? 0710 : 0700;
  if ((st.st_mode & 0777) != wanted) fchmod(fd, wanted);
}

void close_keeping_errno(int fd) {
  const int e = errno;
  close(fd);
  errno = e;
}

long elapsed_us(const timespec &start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000L;
}

// The process that holds the flock() lock on fd's file, as /proc/locks lists it; 0 when
// it cannot tell.
pid_t lock_holder(int fd) {
  struct stat st;
  FILE *locks = fstat(fd, &st) == 0 ? std::fopen("/proc/locks", "re") : nullptr;
  if (locks == nullptr) return 0;
  pid_t holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5678 0 EOF"; waiters read "1: -> FLOCK ...".
    char kind[16];
    int pid;
    unsigned dev_major, dev_minor;
    unsigned long long inode;
    if (std::sscanf(line, "%*d: %15s %*s %*s %d %x:%x:%llu", kind, &pid, &dev_major, &dev_minor,
                    &inode) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && dev_major == major(st.st_dev) &&
        dev_minor == minor(st.st_dev) && inode == st.st_ino)
      holder = pid;
  }
  std::fclose(locks);
  return holder;
}

// Takes the lock of kind (LOCK_SH, LOCK_EX) on dir's descriptor fd, waiting until
// MSG_LOCK_TIMEOUT_MS after start at most: a process of the same user that holds it
// longer, stopped or stuck, must not stall every open of its user's handles. Past the
// bound: false with errno ETIMEDOUT and a text naming the holder.
bool lock_within_bound(int fd, int kind, const char *dir, const timespec &start) {
  constexpr long kBoundUs = MSG_LOCK_TIMEOUT_MS * 1000L;
  // Short pauses: a waiter that slept long would keep finding the lock taken by others
  // that came after it.
  for (long pause_us = 50;; pause_us = std::min(2 * pause_us, 1000L)) {
    if (flock(fd, kind | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    const long left_us = kBoundUs - elapsed_us(start);
    if (left_us > 0) {
      usleep(static_cast<useconds_t>(std::min(pause_us, left_us)));
      continue;
    }
    if (const pid_t holder = lock_holder(fd)) {
      char comm[32] = "";
      char path[32];
      std::snprintf(path, sizeof path, "/proc/%d/comm", static_cast<int>(holder));
      if (FILE *f = std::fopen(path, "re")) {
        if (std::fgets(comm, sizeof comm, f) != nullptr) comm[std::strcspn(comm, "\n")] = '\0';
        std::fclose(f);
      }
      fail_text("the transport directory %s stayed locked for %d ms by process %d (%s)", dir,
                MSG_LOCK_TIMEOUT_MS, static_cast<int>(holder), comm);
    } else {
      fail_text("the transport directory %s stayed locked for %d ms by another process", dir,
                MSG_LOCK_TIMEOUT_MS);
    }
    errno = ETIMEDOUT;
    return false;
  }
}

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

// Keeps the calling thread's failure text through a cleanup that may set its own.
class KeepFailureText {
 public:
  KeepFailureText() { std::memcpy(kept_, t_failure, sizeof kept_); }
  ~KeepFailureText() { std::memcpy(t_failure, kept_, sizeof kept_); }
  KeepFailureText(const KeepFailureText &) = delete;
  KeepFailureText &operator=(const KeepFailureText &) = delete;

 private:
  char kept_[sizeof t_failure];
};

// The file in a domain directory whose lock an open holds shared from right after it makes or
// finds the directory until it has bound in it, and a close takes alone to remove the
// emptied directory: a directory is never removed under an open.
constexpr const char *kPresence = ".lock";

// Opens dir_fd's presence file, making it when asked: a descriptor, or -1 with errno.
int open_presence(int dir_fd, bool create) {
  const int fd =
      openat(dir_fd, kPresence, O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// Whether nothing but the presence file is left in the directory of dir_fd.
bool only_presence_left(int dir_fd) {
  DIR *listing = fdopendir(openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing == nullptr) return false;
  bool empty = true;
  while (const dirent *entry = readdir(listing))
    empty =
        empty && (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
                  std::strcmp(entry->d_name, kPresence) == 0);
  closedir(listing);
  return empty;
}

// Removes dir when it is empty and no open is under way in it, which is when its presence
// file's lock is to be had alone. Never waits: a directory left so stays for the next
// open, or for msg_domain_tidy.
void remove_if_unused(const char *dir) {
  const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  const int presence = open_presence(fd, false);
  if (presence >= 0 && flock(presence, LOCK_EX | LOCK_NB) == 0 && only_presence_left(fd) &&
      unlinkat(fd, kPresence, 0) == 0)
    rmdir(dir);  // fails, harmlessly, when an open has made its presence file anew meanwhile
  if (presence >= 0) close(presence);
  close(fd);
}

}  // namespace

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

Lock::Lock(const char *dir, Mode mode) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const bool create = mode == kCreate;
  if (create) {
    char base[MSG_DIR_MAX];
    std::strcpy(base, dir);
    *std::strrchr(base, '/') = '\0';
    // Others may pass through the base (mode 0711 or 0755, say) but never write in it.
    const int base_fd = open_private_dir(base, true, 022);
    if (base_fd < 0) return;
    if (geteuid() == 0) let_through(base_fd);
    close(base_fd);
  }
  // Root's may be open to the operators' group, which may pass through it.
  const mode_t forbidden = geteuid() == 0 ? 067 : 077;
  // An open holds the presence file's lock shared (remove_if_unused): a directory that a
  // closing process removed between its making and the taking of that lock is made anew.
  for (;;) {
    const int fd = open_private_dir(dir, create, forbidden);
    if (fd < 0 && !(create && errno == ENOENT)) return;
    if (fd >= 0 && !create) {
      if (lock_within_bound(fd, LOCK_EX, dir, start))
        fd_ = fd;
      else
        close_keeping_errno(fd);
      return;
    }
    if (fd >= 0) {
      const int presence = open_presence(fd, true);
      if (presence < 0 && errno != ENOENT) {  // ENOENT: removed since its opening
        close_keeping_errno(fd);
        return;
      }
      struct stat st;
      if (presence >= 0 && !lock_within_bound(presence, LOCK_SH, dir, start)) {
        close_keeping_errno(presence);
        close_keeping_errno(fd);
        return;
      }
      if (presence >= 0 && fstat(presence, &st) == 0 && st.st_nlink > 0) {
        if (geteuid() == 0) open_to_operators(fd);
        if (lock_within_bound(fd, LOCK_EX, dir, start)) {
          presence_fd_ = presence;
          fd_ = fd;
        } else {
          close_keeping_errno(presence);
          close_keeping_errno(fd);
        }
        return;
      }
      if (presence >= 0) close(presence);
      close(fd);
    }
    if (elapsed_us(start) >= MSG_LOCK_TIMEOUT_MS * 1000L) {
      fail_text("the transport directory %s was removed again and again for %d ms", dir,
                MSG_LOCK_TIMEOUT_MS);
      errno = ETIMEDOUT;
      return;
    }
  }
}

Lock::~Lock() {
  // Closing drops the locks.
  if (fd_ >= 0) close(fd_);
  if (presence_fd_ >= 0) close(presence_fd_);
}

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

void release_sap(const char *dir, const char *name, bool last) {
  const KeepFailureText keep;
  {
    // Unlocked, the file could be one that another process has just bound in place of ours.
    const Lock lock(dir, Lock::kExisting);
    if (!lock.held()) return;
    unlink_if_stale(dir, name);
  }
  if (last) remove_if_unused(dir);
}

bool is_bound(const char *dir, const char *name) {
  sockaddr_un addr;
  const socklen_t length = address(dir, name, &addr);
  struct stat st;
  return length != 0 && lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode) &&
         st.st_uid == geteuid() && !is_stale(addr, length);
}

void tidy(const char *dir) {
  const KeepFailureText keep;
  {
    const Lock lock(dir, Lock::kExisting);
    if (!lock.held()) return;
    if (DIR *listing = opendir(dir)) {
      while (const dirent *entry = readdir(listing))
        if (entry->d_name[0] != '.') unlink_if_stale(dir, entry->d_name);
      closedir(listing);
    }
  }
  remove_if_unused(dir);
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
