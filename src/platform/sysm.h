/* System manager client (stand-in).
 *
 * sysm_req_resp() is one request/response exchange with the system manager over the
 * message transport: the request goes to {MSG_NODE_LOCAL, sap} with the request opcode,
 * and the client waits, for a bounded time, for the reply that carries the same opcode
 * and transaction number. Each exchange uses a handle of its own, bound to the client SAP
 * SYSM_CLIENT_SAP_BASE | pid, so processes never see each other's replies.
 *
 * Request payload (host byte order; texts NUL-terminated, zero-filled):
 *   0   u32       transaction number, echoed by the reply
 *   4   u32       id: what the request is about (a service, for the runtime record)
 *   8   u32       mode      } passed through for the system manager,
 *   12  u32       node      } which gives them their meaning
 *   16  char[64]  name      }
 *   80  char[64]  detail    }
 *   144           end
 *
 * Reply payload, from the system manager's SAP:
 *   0   u32       transaction number of the request
 *   4   u32       status: 0 success, else a positive status of the system manager
 *   8   ...       reply data, when the status is 0
 *
 * Messages on the client handle that are not the awaited reply (another sender or
 * opcode, an earlier transaction) are dropped while waiting.
 *
 * sysm_dir_get() answers from the stand-in's own table of directories, which
 * sysm_dir_set() changes; the startup directory (kind SYSM_DIR_STARTUP) defaults to
 * SYSM_STARTUP_DIR_DEFAULT, the other kinds to none. */
#ifndef ACFG_PLATFORM_SYSM_H
#define ACFG_PLATFORM_SYSM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SYSM_CLIENT_SAP_BASE 0x80000000u
#define SYSM_TEXT_MAX 64u
/* Wait for a reply when the caller gives no timeout, until sysm_timeout_default_set(). */
#define SYSM_TIMEOUT_DEFAULT_MS 5000

/* The system manager's request for the runtime record of a service: the reply data is
 * SYSM_RUNTIME_INFO_SIZE bytes. */
#define SYSM_OPC_RUNTIME_INFO 7654u
#define SYSM_RUNTIME_INFO_SIZE 128u

#define SYSM_DIR_STARTUP 2u
#define SYSM_DIR_KINDS 8u
#define SYSM_STARTUP_DIR_DEFAULT "/var/lib/acfg/startup"
#define SYSM_DIR_MAX 4096u

typedef struct sysm_request {
  uint32_t xid;
  uint32_t id;
  uint32_t mode;
  uint32_t node;
  char name[SYSM_TEXT_MAX];
  char detail[SYSM_TEXT_MAX];
} sysm_request;

typedef struct sysm_reply_hdr {
  uint32_t xid;
  uint32_t status;
} sysm_reply_hdr;

/* Sends request opcode with id, mode, node and the texts name and detail (null: empty) to
 * the system manager at sap and waits up to timeout_ms (0: the default) for the reply.
 * Returns 0 with *reply a heap block of the reply data (at least one byte; free() it)
 * and *reply_len its length; a positive status of the system manager, *reply untouched;
 * or -1 with errno: ETIMEDOUT when no reply came in time, EBADMSG for a reply too short
 * or with a status that is not a positive int, ENAMETOOLONG for a text longer than
 * SYSM_TEXT_MAX - 1, EINVAL for null reply pointers, ENOMEM, or the transport's error. */
int sysm_req_resp(uint32_t opcode, uint32_t mode, uint32_t node, void **reply, uint32_t *reply_len,
                  const char *name, const char *detail, uint32_t sap, uint32_t id,
                  uint32_t timeout_ms);

/* The wait that a timeout of 0 stands for; a value of 0 or less restores the default. */
void sysm_timeout_default_set(int timeout_ms);

/* The directory of kind for the service behind handle (the stand-in serves one service
 * per process and ignores handle and flags), or null with errno ENOENT when there is
 * none. The text belongs to the stand-in and lasts until the next sysm_dir_set(). */
const char *sysm_dir_get(void *handle, uint32_t kind, uint32_t flags);

/* Sets the directory of kind (null: none). Returns 0, or -1 with errno EINVAL for a kind
 * of SYSM_DIR_KINDS or more, ENAMETOOLONG for a path of SYSM_DIR_MAX bytes or more. */
int sysm_dir_set(uint32_t kind, const char *path);

#ifdef __cplusplus
}
#endif

#endif
