/* Message transport (stand-in).
 *
 * Services exchange messages addressed by {node, SAP}; node MSG_NODE_LOCAL is this node.
 * A handle is bound to one SAP of the local node. Messages keep their boundaries, their
 * opcode and their sender's address, and carry payloads of up to MSG_PAYLOAD_MAX bytes.
 *
 * Where handles live. A transport domain is one directory of Unix datagram sockets: the
 * socket of SAP s is the file "<dir>/<s>". The domain comes from msg_domain_set(), else the
 * environment variable ACFG_MSG_DOMAIN when set and not empty, else "acfg"; separate
 * domains keep concurrent test runs apart. An ACFG_MSG_DOMAIN that names no domain is
 * refused (EINVAL, and a failure text that quotes it), never replaced by the default. The
 * directory is "<base>/<domain>", where base is /run/acfg for root, "$XDG_RUNTIME_DIR/acfg"
 * for another user with a runtime directory, else "/tmp/acfg-<uid>"; msg_location_get()
 * names both. Another user can make that last one first: it is then refused, with a failure
 * text that names that user and the way out (a runtime directory of one's own), rather than
 * replaced by a fallback that the user's processes started before and after the squat
 * would not all agree on.
 *
 * Binding, replacing or removing a handle's socket happens under a lock of the directory,
 * waited for at most MSG_LOCK_TIMEOUT_MS: a process of the same user that holds it longer
 * makes msg_open() fail with ETIMEDOUT, naming that process. Sending and receiving never
 * take it. An open also holds the lock of the directory's file ".lock", shared, until it
 * has bound, and the last close of a process removes the emptied directory only when it
 * can have that lock alone at once, so a directory is never removed under an open.
 *
 * Who may talk. The directory is the boundary: the base and the domain directory are used
 * only when they are real directories (never a symbolic link) of the calling user that no
 * one else may write in, and a domain directory is made with mode 0700, so only that
 * user's processes (and root) can bind, reach or read a socket in it. Every datagram also
 * carries its sender's effective user, attached by the sender and checked by the kernel
 * (which lets a process claim only a user it runs as), and one from a user other than the
 * handle's own or root is dropped unread: users are compared as effective users on both
 * sides, so a setuid-root client, whose handle lives among root's, is root. A SAP whose
 * socket file another user holds, a live process holds, or that is not a socket is
 * refused (EADDRINUSE); a socket file left by a process that has gone away is replaced.
 * msg_open_failure() says in words which of these happened, naming the path and the user.
 *
 * Operators. Members of the operators' group (ACFG_OPERATORS_GROUP in the environment when
 * set and not empty, else the name the build was configured with, "acfg-operators" by
 * default) may ask the services of root, and nothing more. Root's base lets everyone
 * through (mode 0711) and root's domain directory lets that group through (root, the
 * group, mode 0710), so its members can reach a socket there but neither list, lock nor
 * bind one: they never hold a SAP of root's domain. A handle of root that sets the option
 * bit MSG_OPT_OPERATORS for an opcode has its socket opened to the group (mode 0660), and
 * takes messages of that opcode from a member of the group (by the sending process's own
 * groups) when the message begins with the sender's own SAP, where its answer goes, and
 * that SAP is not bound by root. It then keeps where the operator's socket lies, for up
 * to 16 operators at once, and its sends to that SAP go there, through the socket file
 * itself and never through a link the operator put in its place. A handle of another user
 * sends to a SAP that its own domain lacks in root's directory of the same domain, and
 * takes root's datagrams from there. Refused by root's directory, a send fails with
 * EACCES, and msg_send_failure() says why, naming the group.
 *
 * Delivery. A message to a handle of the same process is queued on that handle directly,
 * so one process may open several handles and send itself any number of messages before
 * it reads them. Between processes a handle sends over a socket of its own for each of
 * its last MSG_ROUTES_MAX destinations, so what one receiver leaves unread never takes
 * the room of messages to others. A send waits at most MSG_SEND_TIMEOUT_MS for room at its
 * receiver, then fails with EAGAIN; until that receiver has taken something, further sends
 * to it fail at once instead of waiting again. A slow or absent reader thus costs only
 * its own messages, and the sender at most one wait.
 *
 * Threads. Each handle is used by one thread at a time; several threads may each use
 * handles of their own at once, and send to each other's.
 *
 * Datagram format, host byte order: magic MSG_WIRE_MAGIC (u32), opcode (u32), sender node
 * (u32), sender SAP (u32), payload length (u32), then the payload. A datagram that is
 * shorter than its header, has another magic, disagrees with its length word, comes from
 * a user who may not talk to the handle, or does not come from a socket of the sender it
 * names ("<dir>/<SAP>" or one of its sending sockets "<dir>/<SAP>.<n>", in the sender's
 * directory) is dropped unread. The wait of msg_recv()
 * keeps its bound however many such datagrams arrive.
 *
 * Per-opcode option bits are kept per handle (up to MSG_OPTIONS_MAX opcodes); of them only
 * MSG_OPT_OPERATORS has an effect on this stand-in (see Operators).
 *
 * Operations that fail return -1 or null and leave the error number in errno and, for a
 * handle, in msg_errno_get(handle). */
#ifndef ACFG_PLATFORM_MSG_H
#define ACFG_PLATFORM_MSG_H

#include <stdint.h>
#include <sys/socket.h>
#include <sys/un.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MSG_NODE_LOCAL 0xFE000000u
#define MSG_PAYLOAD_MAX (256u * 1024u)
#define MSG_SEND_OPTIONS_WORDS 19
#define MSG_SEND_TIMEOUT_MS 100
#define MSG_ROUTES_MAX 8
#define MSG_OPTIONS_MAX 64
#define MSG_DOMAIN_MAX 64
#define MSG_LOCK_TIMEOUT_MS 500
/* Option bit: operators may send messages of this opcode to a handle of root. */
#define MSG_OPT_OPERATORS 0x10u
#define MSG_WIRE_MAGIC 0x4D534731u /* "MSG1" */
/* Room for a domain directory's name, its terminator included. */
#define MSG_DIR_MAX 108

typedef struct msg_handle msg_handle_t;
typedef struct msg msg_t;

/* Selects the transport domain for handles opened afterwards: 0, or -1 with errno EINVAL
 * for a null name, an empty one, one longer than MSG_DOMAIN_MAX bytes, "." or "..", or
 * one with a "/". */
int msg_domain_set(const char *name);

/* Where handles opened now live. */
typedef struct msg_location {
  char domain[MSG_DOMAIN_MAX + 1]; /* the current domain */
  char dir[MSG_DIR_MAX];           /* its directory, which need not exist yet */
} msg_location;

/* Fills *where: 0, or -1 with errno EINVAL for null or an ACFG_MSG_DOMAIN that names no
 * domain, ENAMETOOLONG when the directory's name leaves no room for a socket's name
 * (msg_open_failure() says which). Neither makes nor checks the directory. */
int msg_location_get(msg_location *where);

/* Fills *where with root's directory of the current domain, where a handle of another
 * user sends to a SAP that its own domain lacks; for root, the same as msg_location_get. */
int msg_root_location_get(msg_location *where);

/* Fills addr with the socket address of {node, sap} in the current domain and returns the
 * length to pass with it, for tools that speak to a handle without one of their own; 0
 * for another node or when the name does not fit. */
socklen_t msg_socket_address(uint32_t node, uint32_t sap, struct sockaddr_un *addr);

/* What the calling thread's last failed msg_open() was refused for, as one line naming
 * the path and, for a directory or address held by another user, that user ("SAP 600 in
 * domain d is held by uid 1000 (/run/acfg/d/600)"); empty when none has failed. The text
 * belongs to the thread and changes with its next msg_open(). */
const char *msg_open_failure(void);

/* The SAPs bound in the current domain: those whose socket a live process of the calling
 * user holds, found in the domain's directory, so that a requester can ask every service
 * that runs. Writes up to room of them to saps, in ascending order, and returns how many
 * are bound; when that is more than room, call again with more room. 0 when the
 * directory does not exist yet. -1 with errno EINVAL for null saps with a room, or the
 * error of a directory that cannot be used (EACCES when it is not the calling user's own;
 * msg_open_failure() then says why). */
int msg_domain_saps_get(uint32_t *saps, uint32_t room);

/* Why the calling thread's last msg_send() that looked for its receiver in root's
 * directory was refused there (EACCES), as one line that names the group that may ask:
 * "uid 1000 (alice) may not ask the services of root in domain d (/run/acfg/d): only
 * members of group acfg-operators may". Empty when that send was not refused so. The text
 * belongs to the thread and changes with its next send that looks for a receiver. */
const char *msg_send_failure(void);

/* For a program that owns its domain, such as a test run, at its very end: removes from
 * the current domain's directory the socket files of the handles that the calling
 * process never closed, and every socket file of the calling user that no socket holds
 * any more (left by processes that ended without msg_close), then the directory itself
 * when nothing is left in it. Sockets of other live processes are left alone. */
void msg_domain_tidy(void);

/* Binds a handle to sap on the local node, making the domain's directory when it is
 * missing. Null with errno EADDRINUSE when the SAP is taken, EACCES when the directory is
 * not the calling user's own, ETIMEDOUT when another process kept it locked, EINVAL for an
 * ACFG_MSG_DOMAIN that names no domain (msg_open_failure() tells which). */
msg_handle_t *msg_open(uint32_t sap);
/* Closes the handle and frees the messages still queued on it; null is ignored. */
void msg_close(msg_handle_t *handle);

/* Sends length bytes of data with opcode to {node, sap}. transport_arg is the caller's
 * transport argument, passed through. reply_to, when not null, is a received message that this one
 * answers: it goes to that message's sender with that message's opcode, and node, sap and
 * opcode are then ignored. options is null or a record of MSG_SEND_OPTIONS_WORDS words
 * (word 0: delivery flags, unused by this stand-in).
 * Returns 0 when sent, -1 when not (errno: EINVAL for a null handle or null data with a
 * length, EMSGSIZE above MSG_PAYLOAD_MAX, ECONNREFUSED for nobody at the address, EACCES
 * when the caller may not reach it, EAGAIN when the receiver had no room in time, or an
 * injected error). */
int msg_send(msg_handle_t *handle, uint32_t node, uint32_t sap, uint32_t opcode, const void *data,
             uint32_t length, void *transport_arg, const msg_t *reply_to, const uint32_t *options);

/* Waits up to timeout_ms (negative: for ever; 0: takes what is there) for the next
 * message on the handle. Null on timeout (errno ETIMEDOUT) or failure. The message is
 * the caller's: msg_free. */
msg_t *msg_recv(msg_handle_t *handle, int timeout_ms);

/* A message built in memory, as if received from {MSG_NODE_LOCAL, sender_sap}; null with
 * errno EINVAL (null payload with a size), EMSGSIZE or ENOMEM. */
msg_t *msg_create(uint32_t opcode, uint32_t sender_sap, const void *payload, uint32_t size);
void msg_free(msg_t *message);

/* Accessors of a message; a null message reads as null or 0. */
void *msg_payload_get(const msg_t *message); /* null when the message has no payload */
uint32_t msg_payload_size(const msg_t *message);
uint32_t msg_opcode_get(const msg_t *message);
uint32_t msg_sender_node_get(const msg_t *message);
uint32_t msg_sender_sap_get(const msg_t *message);

uint32_t msg_sap_get(const msg_handle_t *handle);
/* Per-opcode option bits of the handle, as last set; unknown opcodes read as 0. */
uint32_t msg_options_get(const msg_handle_t *handle, uint32_t opcode);
/* Replaces them; when MSG_OPTIONS_MAX opcodes already have options, a new opcode is not
 * kept and the handle's error number becomes ENOSPC. */
void msg_options_set(msg_handle_t *handle, uint32_t opcode, uint32_t options);
/* The error number of the last failed operation on the handle; 0 if none. */
int msg_errno_get(const msg_handle_t *handle);

/* For tests: after `after` further successful sends on the handle, every send fails with
 * error_number until msg_send_fault_clear(). */
void msg_send_fault_set(msg_handle_t *handle, uint32_t after, int error_number);
void msg_send_fault_clear(msg_handle_t *handle);

#ifdef __cplusplus
}
#endif

#endif
