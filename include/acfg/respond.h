/** @file
 * Response transmission: the chunk header and acfg_respond().
 *
 * The answer to a generation request is one body (status word, array length word, TLV
 * records; drawn at the top of src/wire/encode.cc) sent in messages of opcode ACFG_OPC_RESPONSE to
 * node 0xFE000000 and the SAP that the request payload names in its first word. Each message's
 * payload is an acfg_rsp_chunk_hdr followed by chunk_size bytes of the body; the chunks carry the
 * body in order and without gaps, at most ACFG_RSP_CHUNK_MAX bytes each, and only the one
 * that ends the body has is_last set. acfg/receive.h puts them together again. */
#ifndef ACFG_RESPOND_H
#define ACFG_RESPOND_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/elem.h"
#include "acfg/export.h"
#include "acfg/status.h"

/** The largest body that a requester accepts unless it sets another limit (acfg/receive.h),
 * and so the largest that acfg_respond() sends: 64 MiB. */
#define ACFG_RSP_BODY_MAX (64u * 1024u * 1024u)

/** @{ */
/** Most body bytes in one response message, and the room its header takes. */
#define ACFG_RSP_CHUNK_MAX 51200u
#define ACFG_RSP_CHUNK_HDR_SIZE 16u
/** @} */

/** Header at the start of every response message's payload, host byte order. */
typedef struct acfg_rsp_chunk_hdr {
  uint8_t is_last;     /**< 1 in the chunk that carries the end of the body, else 0 */
  uint8_t padding[3];  /**< not read by receivers */
  uint32_t total_size; /**< size of the whole body, the same in every chunk */
  uint32_t sap;        /**< SAP of the responding service */
  uint32_t chunk_size; /**< body bytes in this message, 1 to ACFG_RSP_CHUNK_MAX */
} acfg_rsp_chunk_hdr;

ACFG_STATIC_ASSERT(sizeof(acfg_rsp_chunk_hdr) == ACFG_RSP_CHUNK_HDR_SIZE,
                   "chunk header is 16 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_rsp_chunk_hdr, total_size) == 4, "total_size at 4");
ACFG_STATIC_ASSERT(offsetof(acfg_rsp_chunk_hdr, sap) == 8, "sap at 8");
ACFG_STATIC_ASSERT(offsetof(acfg_rsp_chunk_hdr, chunk_size) == 12, "chunk_size at 12");

/** The message transport's handle and message (platform/msg.h). */
struct msg_handle;
struct msg;

ACFG_BEGIN_DECLS

/** Stores status as the first word of the tree's response body; the last value set before
 * acfg_respond() counts, 0 if none was set. A null hdl is ignored. */
ACFG_EXPORT void acfg_set_response_status(acfg_service_info *hdl, uint32_t status);

/** Checks handle and msg, then sizes and encodes the tree hdl, sends its body to the
 * requester of msg, received on handle, in chunks of at most ACFG_RSP_CHUNK_MAX bytes, and
 * releases the tree once the last chunk has gone (the release traces nothing).
 * A chunk is sent when msg_send() takes it: the transport hands it to the requester at
 * once or keeps it, in order, until the requester has room, and never makes the call
 * wait for the requester. The transport delivers what it took, or gives the rest up
 * (a requester that reads nothing for its timeout, or more waiting than its bounds
 * allow) and then tells the requester with a notice and the service with a line on its
 * standard error (platform/msg.h). A give-up while the call runs fails the chunk then.
 * Returns 0 when every chunk was sent;
 *   ACFG_E_NOMEM when the send buffer cannot be allocated: nothing is sent and the tree
 *     stays the caller's;
 *   ACFG_E_TOO_LARGE, with one line on the error stream, when the body would exceed
 *     ACFG_RSP_BODY_MAX, which requesters refuse: nothing is sent (the requester waits
 *     until it gives up) and the tree is released;
 *   ACFG_E_INVALID for a null hdl (nothing is sent), or when msg is null or its payload
 *     is shorter than its 4-byte reply SAP: nothing is encoded or sent, and the tree is
 *     released;
 *   ACFG_E_NO_MSG_HANDLE for a null handle: nothing is encoded or sent, and the tree is
 *     released;
 *   ACFG_E_MISUSE, with one line on the error stream, for a tree that this generator
 *     answered or released already while acfg_process_msg() runs it (a second answer):
 *     nothing is read, sent or freed (acfg/service.h says what the library sees);
 *   acfg_status_from_errno(msg_errno_get(handle)) when a send fails: the chunks before it
 *     have gone out, no further one is sent, and the tree is released.
 * In every case but ACFG_E_NOMEM and ACFG_E_MISUSE, hdl is gone when the call returns. */
ACFG_EXPORT uint32_t acfg_respond(acfg_service_info *hdl, struct msg_handle *handle,
                                  const struct msg *msg);

ACFG_END_DECLS

#endif
