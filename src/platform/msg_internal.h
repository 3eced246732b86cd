// The transport stand-in's own records and the helpers its files share (model and formats
// in msg.h). Not part of its interface: msg.h is.
#ifndef ACFG_PLATFORM_MSG_INTERNAL_H
#define ACFG_PLATFORM_MSG_INTERNAL_H

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>

#include "platform/msg.h"

struct msg {
  msg *next;  // link while the message waits in a handle's queue
  uint32_t opcode;
  uint32_t sender_node;
  uint32_t sender_sap;
  uint32_t size;
  unsigned char *payload;  // the bytes that follow this record, or null for size 0
};

namespace msg_internal {

struct OptionSlot {
  uint32_t opcode;
  uint32_t options;
};

// The header in front of every datagram's payload.
struct WireHeader {
  uint32_t magic;
  uint32_t opcode;
  uint32_t sender_node;
  uint32_t sender_sap;
  uint32_t length;
};
static_assert(sizeof(WireHeader) == 20, "datagram header is five words");

// A message waiting in the sender's memory for room at its receiver; the payload follows.
struct Queued {
  Queued *next;
  uint32_t opcode;
  uint32_t length;
};

// A socket that sends to one destination: connected to its socket, bound as
// "<own SAP>.<name>" so that the receiver knows whose it is. Its messages that found no
// room wait in order from head to tail (msg_queue.cc).
struct Route {
  int fd;
  uint32_t sap;  // the destination's
  uint32_t name;
  uint64_t last_used;
  msg_handle *owner;
  Queued *head;
  Queued *tail;
  uint32_t queued_messages;
  uint64_t queued_bytes;    // headers and payloads
  int64_t progress_ms;      // when the destination last took something, while messages wait
  int unread_when_waiting;  // what it had not taken of ours then (SIOCOUTQ)
  Route *waiting_prev;      // the process's routes with waiting messages
  Route *waiting_next;
  // After a give-up: its error until the destination reads on; the notice while it waits
  // for room; what the destination had not taken just before the notice went (SIOCOUTQ).
  int given_up;
  bool notice_waiting;
  msg_given_up notice;
  int unread_before_notice;
};

// An operator that a handle of root has heard from: where the answer to its SAP goes,
// its socket in a directory of that operator's (msg_peers.cc).
struct Peer {
  bool known;
  uint32_t sap;
  uid_t uid;
  char dir[MSG_DIR_MAX];
};

// How many operators a handle of root keeps track of at once.
constexpr int kPeersMax = 16;

}  // namespace msg_internal

struct msg_handle {
  msg_handle *next_open;  // open handles, including those inherited across fork()
  pid_t owner;            // the process that opened it
  uid_t uid;              // its user, the only one besides root whose datagrams count
  int fd;                 // bound at "<dir>/<sap>"; receives
  int wake_fd;            // readable while messages from within the process are queued
  uint32_t sap;
  char dir[MSG_DIR_MAX];
  int last_errno;
  msg *queue_head;  // messages sent to this handle from within the process
  msg *queue_tail;
  msg_internal::Route routes[MSG_ROUTES_MAX];
  uint32_t next_route_name;
  uint64_t route_clock;
  msg_internal::OptionSlot options[MSG_OPTIONS_MAX];
  uint32_t option_count;
  bool fault_armed;
  uint32_t fault_after;
  int fault_errno;
  msg_internal::Peer peers[msg_internal::kPeersMax];  // for a handle of root
};

// The helpers below are the transport's own; they stay out of the library's exports.
#pragma GCC visibility push(hidden)

namespace msg_internal {

// Guards the domain choice, the list of open handles and every handle's queue.
extern std::mutex g_lock;
extern msg_handle *g_open_handles;

// The handle's domain: the last name of its directory.
inline const char *domain_of(const msg_handle *handle) {
  return std::strrchr(handle->dir, '/') + 1;
}

// Records error number e on the handle and in errno; the result is what failing calls return.
inline int fail(msg_handle *handle, int e) {
  if (handle != nullptr) handle->last_errno = e;
  errno = e;
  return -1;
}

inline msg *fail_null(msg_handle *handle, int e) {
  fail(handle, e);
  return nullptr;
}

// One block holding the record and size payload bytes; the payload is left unfilled.
msg *msg_alloc(uint32_t opcode, uint32_t sender_node, uint32_t sender_sap, uint32_t size);

// Milliseconds left before a deadline set timeout_ms from now; -1 when there is none.
class Deadline {
 public:
  explicit Deadline(int timeout_ms) : forever_(timeout_ms < 0) {
    clock_gettime(CLOCK_MONOTONIC, &end_);
    if (forever_) return;
    end_.tv_sec += timeout_ms / 1000;
    end_.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1000000L;
    if (end_.tv_nsec >= 1000000000L) {
      end_.tv_sec += 1;
      end_.tv_nsec -= 1000000000L;
    }
  }

  int remaining_ms() const {
    if (forever_) return -1;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = (end_.tv_sec - now.tv_sec) * 1000000000LL + (end_.tv_nsec - now.tv_nsec);
    return ns <= 0 ? 0 : static_cast<int>((ns + 999999) / 1000000);
  }

 private:
  bool forever_;
  timespec end_;
};

// ---- Handles of this process (msg_local.cc) ----

// Queues a copy on the handle of this process at sap: 0; -1 with errno ENOMEM; 1 when no
// handle of this process is bound there.
int deliver_locally(const msg_handle *sender, uint32_t sap, uint32_t opcode, const void *data,
                    uint32_t length);
msg *take_queued(msg_handle *handle);

// Removes the socket files of the handles that this process opened and has not closed,
// in dir (null: in every directory), for a process at its end; their sockets stay open.
void unlink_own_sockets(const char *dir);

// A process that exits without closing its handles first sends what waits on them, as
// msg_close does, and leaves no socket files behind; one that is killed leaves both, and
// the next process to bind the SAP replaces its files.
void unlink_own_sockets_at_exit();

// ---- Sending to other processes (msg_send.cc) ----

// Closes the route and frees what waits on it, without a notice; the caller holds
// g_queue_lock.
void drop_route(msg_handle *handle, Route &route);

// ---- Messages waiting for room at their receivers (msg_queue.cc) ----

// Guards every route of every handle: what waits on it, its socket, the process's count
// of waiting bytes and the limits. It may be taken while g_lock is held, never the
// reverse.
extern std::mutex g_queue_lock;

// Milliseconds of the monotonic clock.
int64_t now_ms();

// Sends the datagram on the route, or queues it behind what waits there: 0; -1 with errno
// (ECONNREFUSED when the receiver has gone, the route staying for the caller to drop).
int send_or_queue(Route &route, uint32_t opcode, const void *data, uint32_t length);

// Moves on what waits on the handle's routes, gives up what the limits say to, and
// fills ready with a POLLOUT entry for each route that waits for room (at most
// MSG_ROUTES_MAX); *give_up_at becomes the earliest time at which one would be given up
// for taking nothing, or -1. Returns the number of entries.
int pump(msg_handle *handle, pollfd *ready, int64_t *give_up_at);

// Gives up what waits on the route with error number error, as msg.h describes.
void give_up(Route &route, int error);

// Frees what waits on the route and forgets its give-up, telling nobody.
void discard_waiting(Route &route);

// The handle's route whose destination has taken nothing for longest, among those with
// waiting messages or a notice not yet taken; null when there is none.
Route *stalest_route(msg_handle *handle);

// Sends what waits on the handle's routes, notices included, while their destinations
// keep taking it, as msg_close and exit do, until timeout_ms after start (one start for
// all the handles that exit closes); the caller holds g_queue_lock through lock, which is
// released during the waits.
void linger(msg_handle *handle, std::unique_lock<std::mutex> &lock, int64_t start);

// ---- Who may talk to whom (msg_credentials.cc) ----

// The control data that every datagram carries: the sender's process and effective user
// and group, for the receiver to compare with the effective user it runs as.
class SenderCredentials {
 public:
  SenderCredentials();
  // Points out's control data here; the object must outlive the send.
  void attach(msghdr &out);

 private:
  alignas(cmsghdr) char control_[CMSG_SPACE(sizeof(ucred))];
};

// Whether a datagram may be handed to the handle, by who sent it (the kernel's record of
// its credentials in in) and from where (the path of the socket it came from): a process
// of the handle's user, or root, from a socket of the SAP that header names; or, to a
// handle of root, an operator as msg.h describes, whose directory the handle then keeps
// as a peer for its answer. payload holds header.length bytes.
bool accept_sender(msg_handle *handle, const msghdr &in, const WireHeader &header,
                   std::string_view from_path, const unsigned char *payload);

// ---- Where a SAP lives (msg_peers.cc) ----

// Keeps the operator of uid at sap, whose socket is in dir, as a peer of a handle of
// root; false when the SAP is root's own, or another live peer's, or no room is left.
bool learn_peer(msg_handle *handle, uint32_t sap, uid_t uid, std::string_view dir);

// Connects fd to the socket of sap for the handle: a peer's, for a handle of root that
// has one there; else the one in the handle's directory; else, for a handle of another
// user, root's. 0, or -1 with errno ECONNREFUSED when none is there, EACCES when the
// handle's user may not ask root's (the thread's send failure text then says why).
int connect_to(msg_handle *handle, int fd, uint32_t sap);

// The calling thread's text for its last refused connection (msg_send_failure).
const char *send_failure_text();

}  // namespace msg_internal

#pragma GCC visibility pop

#endif
