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
 * through (mode 0711) and root's domain directory lets that group in to read (root, the
 * group, mode 0750), so its members can reach and list the sockets there but neither lock
 * the directory nor bind one: they never hold a SAP of root's domain. A handle of root that
 * sets the option bit MSG_OPT_OPERATORS for an opcode has its socket opened to the group
 * (mode 0660), and takes messages of that opcode from a member of the group (by the sending
 * process's own groups) when the message begins with the sender's own SAP, where its answer
 * goes, and that SAP is not bound by root. It then keeps where the operator's socket lies,
 * for up to 16 operators at once, and its sends to that SAP go there, through the socket
 * file itself and never through a link the operator put in its place. A handle of another
 * user sends to a SAP that its own domain lacks in root's directory of the same domain, and
 * takes root's datagrams from there. Refused by root's directory, a send fails with EACCES,
 * and msg_send_failure() says why, naming the group.
 *
 * Delivery. A message to a handle of the same process is queued on that handle directly,
 * so one process may open several handles and send itself any number of messages before
 * it reads them. Between processes a handle sends over a socket of its own for each
 * destination (at most MSG_ROUTES_MAX at once), so what one receiver leaves unread never
 * takes the room of messages to others. msg_send never waits for a receiver: a message
 * that finds no room at its receiver waits in the sender's memory, behind any earlier
 * ones to the same destination, and goes out, in order, as the receiver takes what it
 * has. The waiting messages move on in every call on the handle (msg_send, msg_recv and
 * the whole of its wait) and in msg_close, which waits while the receivers keep taking
 * them; at exit() the open handles do the same.
 *
 * Bounds (msg_delivery_limits): at most destination_bytes wait for one destination
 * (MSG_QUEUE_DESTINATION_MAX by default, which holds an answer of the reassembly limit,
 * 64 MiB in chunks) and total_bytes for all of the process's handles together
 * (MSG_QUEUE_TOTAL_MAX); a message counts its header and payload.
 *
 * Giving up. The messages waiting for a destination are given up, with the error number
 * that says why, when:
 *   ETIMEDOUT   the destination took nothing of what it had been handed for timeout_ms
 *               (MSG_DELIVERY_TIMEOUT_MS); while it holds none of the sender's messages,
 *               its queue kept full by other senders, it counts as reading;
 *   ENOBUFS     a message for it would exceed destination_bytes (that send fails);
 *   ENOMEM      the process's messages would exceed total_bytes, and of all destinations
 *               with waiting messages this one has taken nothing for longest (when it is
 *               the destination being sent to, that send fails), or no memory is left;
 *   EMFILE      MSG_ROUTES_MAX destinations have waiting messages, a new one is sent to,
 *               and this one has taken nothing for longest: its route is needed, so it
 *               is told only if it has room at that moment, and a later send to it starts
 *               afresh;
 *   ESHUTDOWN   its handle closes, or its process exits, and it takes nothing for
 *               linger_ms (MSG_LINGER_MS), or what waits has not gone within timeout_ms;
 *   ECONNREFUSED its receiver has gone.
 * Except when the receiver has gone, the destination is then sent one message of opcode
 * MSG_OPC_GIVEN_UP from the sender's SAP (msg_given_up_get reads it) as soon as it has
 * room, behind what it had already been handed and before anything sent to it later.
 * Until it has that notice and reads on, every send to it fails at once with the same
 * error and costs no memory. The sender writes one line about each give-up to its
 * standard error. A notice that still finds no room at the end of a close's linger is not
 * sent, and what a killed process had waiting goes with it, untold.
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
#define MSG_ROUTES_MAX 64
#define MSG_QUEUE_DESTINATION_MAX (65u * 1024u * 1024u)
#define MSG_QUEUE_TOTAL_MAX (256u * 1024u * 1024u)
#define MSG_DELIVERY_TIMEOUT_MS 10000u
#define MSG_LINGER_MS 1000u
/* The opcode of the notice of messages given up; no other message carries it. */
#define MSG_OPC_GIVEN_UP 0xFFFFFFF0u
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
 * user holds, found in the domain's directory, and for another user than root those of
 * root's handles of the same domain that take operators' messages, when the caller may list
 * root's directory (a member of the operators' group), so that a requester can ask every
 * service that runs. Writes up to room of them to saps, in ascending order, each once, and
 * returns how many are bound; when that is more than room, call again with more room. 0
 * when neither directory exists yet. -1 with errno EINVAL for null saps with a room, or the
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
/* Closes the handle and frees the messages still queued on it; null is ignored. Messages
 * still waiting to go out are sent first, while their receivers keep taking them: a
 * receiver that takes nothing for linger_ms is given up (ESHUTDOWN), and the close waits
 * no longer than timeout_ms in all. */
void msg_close(msg_handle_t *handle);

/* Sends length bytes of data with opcode to {node, sap}. transport_arg is the caller's
 * transport argument, passed through. reply_to, when not null, is a received message that this one
 * answers: it goes to that message's sender with that message's opcode, and node, sap and
 * opcode are then ignored. options is null or a record of MSG_SEND_OPTIONS_WORDS words
 * (word 0: delivery flags, unused by this stand-in).
 * Returns 0 when sent, that is handed to the receiver or waiting for its room, which it
 * then gets in order or is given up as described at the top; -1 when not (errno: EINVAL
 * for a null handle or null data with a length, EMSGSIZE above MSG_PAYLOAD_MAX,
 * ECONNREFUSED for nobody at the address, EACCES when the caller may not reach it, the
 * error of a give-up (ENOBUFS, ENOMEM, EMFILE, or while the destination has not taken
 * its notice that notice's error), or an injected error). Never waits for the receiver. */
int msg_send(msg_handle_t *handle, uint32_t node, uint32_t sap, uint32_t opcode, const void *data,
             uint32_t length, void *transport_arg, const msg_t *reply_to, const uint32_t *options);

/* Waits up to timeout_ms (negative: for ever; 0: takes what is there) for the next
 * message on the handle, moving the handle's waiting messages on meanwhile. Null on
 * timeout (errno ETIMEDOUT), never before timeout_ms have passed, or failure. The message
 * is the caller's: msg_free. */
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

/* Why messages were given up, and how many: the payload of a MSG_OPC_GIVEN_UP message,
 * host byte order. */
typedef struct msg_given_up {
  uint32_t opcode;    /* of the first message given up */
  int32_t error;      /* why, as listed at the top: ETIMEDOUT, ENOBUFS, ... */
  uint32_t messages;  /* how many were given up, the refused send included */
  uint32_t bytes;     /* their payload bytes, at most 0xFFFFFFFF */
  uint32_t waited_ms; /* how long the destination had then taken nothing */
} msg_given_up;

/* Fills *notice from message when it is a notice of messages given up (opcode
 * MSG_OPC_GIVEN_UP and a payload of sizeof(msg_given_up) bytes): 0; else -1. */
int msg_given_up_get(const msg_t *message, msg_given_up *notice);

/* The bounds and times of delivery between processes, for every handle of the process. */
typedef struct msg_delivery_limits {
  uint32_t destination_bytes; /* most bytes waiting for one destination */
  uint32_t total_bytes;       /* most bytes waiting in the process in all */
  uint32_t timeout_ms;        /* a destination that takes nothing this long is given up */
  uint32_t linger_ms;         /* how long closing waits for a destination to take something */
} msg_delivery_limits;

/* The limits in force; the defaults are MSG_QUEUE_DESTINATION_MAX, MSG_QUEUE_TOTAL_MAX,
 * MSG_DELIVERY_TIMEOUT_MS and MSG_LINGER_MS. Null is ignored. */
void msg_delivery_limits_get(msg_delivery_limits *limits);
/* Replaces them for what is sent from now on: 0, or -1 with errno EINVAL for null, a zero
 * field, or total_bytes below destination_bytes. */
int msg_delivery_limits_set(const msg_delivery_limits *limits);

/* For tests: after `after` further successful sends on the handle, every send fails with
 * error_number until msg_send_fault_clear(). */
void msg_send_fault_set(msg_handle_t *handle, uint32_t after, int error_number);
void msg_send_fault_clear(msg_handle_t *handle);

#ifdef __cplusplus
}
#endif

#endif
