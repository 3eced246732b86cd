/** @file
 * Status codes of libacfg.
 *
 * Every operation that can fail returns an unsigned 32-bit status: 0 for success, else one
 * of the codes below. Errors of outside services (a failed send, a failed system manager
 * exchange) come back as (e & 0xFFF) | 0x805F0000, e being their error number; use
 * acfg_status_from_errno() to form one, acfg_status_str() to describe any status and
 * acfg_status_name() for its symbolic name. */
#ifndef ACFG_STATUS_H
#define ACFG_STATUS_H

#include <stdint.h>

#include "acfg/export.h"

/** X(name, code, text): the one table from which the constants and their texts are made. */
#define ACFG_STATUS_MAP(X)                                                                       \
  X(ACFG_OK, 0x00000000u, "success")                                                             \
  X(ACFG_E_RANGE, 0x405F0001u, "value out of range")                                             \
  X(ACFG_E_NOT_FOUND, 0x405F0002u, "element not in the tree")                                    \
  X(ACFG_E_EXISTS, 0x405F0003u, "element already exists")                                        \
  X(ACFG_E_NOMEM, 0x405F0005u, "out of memory")                                                  \
  X(ACFG_E_NO_HANDLE, 0x405F0006u, "command handle, command message or leading record missing")  \
  X(ACFG_E_BAD_MESSAGE, 0x405F0007u, "bad magic word, or a required argument missing")           \
  X(ACFG_E_KIND, 0x405F0008u, "per-interface entries of the other kind already present")         \
  X(ACFG_E_TOO_LONG, 0x405F0009u, "text longer than its buffer")                                 \
  X(ACFG_E_INVALID, 0x405F0010u, "invalid argument")                                             \
  X(ACFG_E_SEND, 0x405F0011u, "the message transport refused to send")                           \
  X(ACFG_E_NO_MSG_HANDLE, 0x405F0012u, "no message handle of the transport")                     \
  X(ACFG_E_MISUSE, 0x405F0013u, "the tree was answered or released already")                     \
  X(ACFG_E_BUSY, 0x405F0014u, "another command rendering is running in this process")            \
  X(ACFG_E_TOO_LARGE, 0x405F0015u, "the answer is larger than the 64 MiB a requester accepts")   \
  X(ACFG_E_RSP_OPCODE, 0x405F0020u, "response: not a configuration response message")            \
  X(ACFG_E_RSP_TRUNCATED, 0x405F0021u, "response: message shorter than its header or chunk")     \
  X(ACFG_E_RSP_SIZE, 0x405F0022u, "response: chunk or total size out of bounds or inconsistent") \
  X(ACFG_E_RSP_ORDER, 0x405F0023u, "response: chunk out of order, or after the last one")        \
  X(ACFG_E_RSP_INCOMPLETE, 0x405F0024u, "response: the stream ended before its last chunk")      \
  X(ACFG_E_RSP_MALFORMED, 0x405F0025u, "response: malformed record in the body")                 \
  X(ACFG_E_RSP_TOO_LARGE, 0x405F0026u,                                                           \
    "response: the body is larger than the requester accepts (64 MiB unless it set a limit)")    \
  X(ACFG_E_SHELL, 0x40540001u, "the shell command of a startup capture failed")                  \
  X(ACFG_E_NO_SAVED_CFG, 0x40540025u, "the saved configuration file does not exist")             \
  X(ACFG_E_PYLD_ATTACH, 0x41D6001Fu, "payload codec: attach without handle, data or length")     \
  X(ACFG_E_PYLD_NULL, 0x41D60020u, "payload codec: null argument")

/** Codes whose values callers and peers see cannot change, so two keep two meanings each,
 * and each family's header says which it gives:
 *   ACFG_E_BAD_MESSAGE: a command message whose magic word is wrong (acfg/render.h,
 *     acfg/encode.h), and a required argument missing in the checkpoint and rollback
 *     requests built as TLV messages (acfg/chkpt.h);
 *   ACFG_E_NO_HANDLE: a command handle or message missing (acfg/render.h), and a received
 *     checkpoint message without its leading request record (acfg/chkpt.h).
 * A null argument gets ACFG_E_INVALID in every family but these two: the payload codec
 * gives its own ACFG_E_PYLD_NULL (acfg/pyld.h), and the TLV checkpoint requests
 * ACFG_E_BAD_MESSAGE. */
#define ACFG_STATUS_ENUM_ENTRY(name, code, text) name = code,
/** The status codes, one constant per row of ACFG_STATUS_MAP. */
enum acfg_status_code { ACFG_STATUS_MAP(ACFG_STATUS_ENUM_ENTRY) };
#undef ACFG_STATUS_ENUM_ENTRY

/** Base of the codes that carry an outside service's error number in their low 12 bits.
 * These codes lie above the range of a C enumeration, so they are not in the table. */
#define ACFG_E_ERRNO_BASE 0x805F0000u
/** The base itself: an outside service failed without an error number the code can hold
 * (acfg_status_from_errno()); named "ACFG_E_ERRNO_UNKNOWN". */
#define ACFG_E_ERRNO_UNKNOWN ACFG_E_ERRNO_BASE

ACFG_BEGIN_DECLS

/** (e & 0xFFF) | 0x805F0000: the status that reports error number e of an outside service,
 * for e from 1 to 4095. Any other e (0, negative, or too large for the 12 bits) carries no
 * error number the code can hold: it gives ACFG_E_ERRNO_UNKNOWN, never a code that reads
 * as another error or as success. */
ACFG_EXPORT uint32_t acfg_status_from_errno(int e);

/** A text naming status: the table's text; for the errno family "error number N of an
 * outside service" followed by the system's text for N in parentheses, as in "error number
 * 111 of an outside service (Connection refused)", and for ACFG_E_ERRNO_UNKNOWN "an
 * outside service failed without a usable error number"; "unknown status" otherwise. Never null.
 * Safe from any thread: a table text is static, an errno-family text lives in a buffer of
 * the calling thread until that thread's next call. */
ACFG_EXPORT const char *acfg_status_str(uint32_t status);

/** The symbolic name of status, a static text: the table's name ("ACFG_E_RANGE");
 * "ACFG_E_ERRNO_UNKNOWN"; for the rest of the errno family the system's name of the error
 * number ("ECONNREFUSED"), or "ACFG_E_ERRNO_BASE" when the system has none; "unknown"
 * otherwise. Never null, safe
 * from any thread. */
ACFG_EXPORT const char *acfg_status_name(uint32_t status);

ACFG_END_DECLS

#endif
