// Where the transport's sockets live, and how a socket is bound there safely: the
// directory model of msg.h, used by the transport's own files only.
#ifndef ACFG_PLATFORM_MSG_DIR_H
#define ACFG_PLATFORM_MSG_DIR_H

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <cstddef>

#include "platform/msg.h"

namespace msg_dir {

// The domain for handles opened now: the one chosen with msg_domain_set() (chosen, when
// not null), else ACFG_MSG_DOMAIN when it is set and not empty, else "acfg". False with
// errno EINVAL and the failure text naming the variable when ACFG_MSG_DOMAIN holds no
// domain name.
bool domain_of(const char *chosen, char (&domain)[MSG_DOMAIN_MAX + 1]);

// Whether name can name a domain: one directory, neither empty nor a path of its own.
bool is_domain_name(const char *name);

// The directory of domain for the calling user, as msg.h describes it. False with errno
// ENAMETOOLONG when its name leaves no room for a socket's name in a socket address.
bool directory_of(const char *domain, char (&dir)[MSG_DIR_MAX]);

// The directory of root's handles of domain, which other users' handles ask after their
// own (msg.h); false when its name leaves no room for a socket's name.
bool root_directory_of(const char *domain, char (&dir)[MSG_DIR_MAX]);

// The socket address of the file name in dir; 0 when it does not fit.
socklen_t address(const char *dir, const char *name, sockaddr_un *addr);

// The domain directory, created when missing (with its base), checked and locked, so that
// binding a handle's socket, replacing a stale one and unlinking one happen for one
// process at a time; for an open, also kept from being removed until the lock's end.
// Waited for at most MSG_LOCK_TIMEOUT_MS in all.
class Lock {
 public:
  enum Mode { kCreate, kExisting };
  Lock(const char *dir, Mode mode);
  ~Lock();
  Lock(const Lock &) = delete;
  Lock &operator=(const Lock &) = delete;
  // False when the directory could not be made, is not safe to use, does not exist or
  // stayed locked past the bound (ETIMEDOUT); the reason is in errno and the failure text.
  bool held() const { return fd_ >= 0; }

 private:
  int presence_fd_ = -1;
  int fd_ = -1;
};

// Binds a handle's socket fd to dir/name under a held lock. A socket file left behind by
// a process that has gone away is replaced; a socket that a live process holds, a file of
// another user and anything that is not a socket refuse with EADDRINUSE. what names the
// address for the failure text ("SAP 600 in domain d").
bool bind_in(const Lock &lock, int fd, const char *dir, const char *name, const char *what);

// The same without the lock, for a sending socket: its name is bound only by the holder
// of its SAP, and the handle's own socket keeps the directory from being removed.
bool bind_sending_socket(int fd, const char *dir, const char *name, const char *what);

// Removes dir/name when no socket is bound to it any more: a socket closed here may live
// on in a child that inherited it across fork(), which then keeps its address. Without
// the lock, so for a sending socket's name only.
void unlink_if_stale(const char *dir, const char *name);

// For a handle of root: opens its socket file dir/name to the operators' group (group
// writable, so that its members can connect, mode 0660), or closes it (0600).
void open_socket_to_operators(const char *dir, const char *name, bool open);

// After a handle's socket is closed: under the lock, removes its file dir/name when no
// socket holds it any more; when last, then removes dir too when it is empty and no open
// is under way. Leaves the failure text as it was; without the lock in time it leaves the
// file for the next open.
void release_sap(const char *dir, const char *name, bool last);

// Whether dir/name is a socket of the calling user that a live process holds.
bool is_bound(const char *dir, const char *name);

// Whether dir/name is a socket of root opened to the operators' group (gid operators)
// that a live process holds: a SAP of root that an operator may ask.
bool is_open_to_operators(const char *dir, const char *name, gid_t operators);

// Removes the socket files in dir that no socket holds any more, then dir when it is empty.
void tidy(const char *dir);

// "uid 1000 (alice)", or "uid 1000" for a user the user database does not know.
struct UserText {
  explicit UserText(uid_t uid);
  char text[64];
};

// The calling thread's failure text (msg_open_failure); fail_text replaces it.
constexpr size_t kFailureTextMax = 512;
const char *failure_text();
void fail_text(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- For the directory's own files (msg_dir*.cc) ----

// Opens path, making it with mode 0700 when missing, and keeps it only when it is a
// directory of the calling user whose mode has none of the forbidden bits: never a
// symbolic link, never a directory that another user made or may write into. ENOENT when
// it is not there (or was removed between its making and its opening).
int open_private_dir(const char *path, bool create, mode_t forbidden);

// Root's base lets everyone through, without a listing (mode 0711): operators reach
// root's domains that way, and anyone else can be told who may.
void let_through(int fd);

// Root's domain directory: the operators' group may read it, to reach the sockets opened
// to it and list the SAPs it may ask (root, that group, mode 0750); without such a group,
// closed (0700). Its presence file stays root's alone, so the group cannot lock it.
void open_to_operators(int fd);

}  // namespace msg_dir

#endif
