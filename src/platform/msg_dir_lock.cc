// The lock of a domain directory, waited for within a bound, and the removal of an
// emptied directory, which never happens under an open (model in msg.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/msg_dir.h"

namespace msg_dir {
namespace {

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

// Keeps the calling thread's failure text through a cleanup that may set its own.
class KeepFailureText {
 public:
  KeepFailureText() { std::snprintf(kept_, sizeof kept_, "%s", failure_text()); }
  ~KeepFailureText() { fail_text("%s", kept_); }
  KeepFailureText(const KeepFailureText &) = delete;
  KeepFailureText &operator=(const KeepFailureText &) = delete;

 private:
  char kept_[kFailureTextMax];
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
  // Root's may be open to the operators' group, which may list it and pass through it,
  // never write in it.
  const mode_t forbidden = geteuid() == 0 ? 027 : 077;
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

}  // namespace msg_dir
