/** @file
 * Checkpoint and rollback client messages and their replies.
 *
 * The requests go to the platform's checkpoint peer, {ACFG_CHKPT_NODE, ACFG_CHKPT_SAP}.
 * Each operation checks the caller's record, sends one message and returns at once; the
 * reply reaches the caller through its own message handling and is decoded with the
 * matching parse operation. Matching replies to requests is the caller's business.
 *
 * Two payload forms travel:
 * - TLV messages: a 16-bit record-area length in host byte order, then that many bytes of
 *   records in the payload TLV format (acfg/pyld.h). Numbers are 4-byte records in host
 *   byte order; strings go with their NUL and zero bytes up to the next multiple of 4.
 * - fixed records, sent byte for byte as the caller filled them (acfg_rollback_info,
 *   acfg_rollback_files_info, acfg_rollback_by_file_info) and plain-word replies.
 *
 * Caller records are only read, except the by-file request's flag bit. The transport
 * argument `arg` is the caller's, required non-null, and handed to msg_send unchanged.
 * Results are unsigned 32-bit statuses (acfg/status.h): a request refused by its checks
 * sends nothing. Received messages are read in place and never past their payload: a
 * message whose framing or records lie about their lengths, or that is shorter than its
 * layout, is refused with ACFG_E_INVALID. No operation traces or prints.
 *
 * Arguments, as the peer's protocol fixes them: the requests built as TLV messages
 * (acfg_send_chkpoint_create_req(), acfg_send_chkpoint_create_cfgfile_req(),
 * acfg_send_rollback_cfgfile_req()) and acfg_csm_send_response() refuse a null handle, record,
 * request or transport argument with ACFG_E_BAD_MESSAGE; every other operation refuses null
 * arguments, and every operation refuses strings empty where required or too long and records
 * that break their rules, with ACFG_E_INVALID. A null output address of a parser is refused
 * before anything is read. */
#ifndef ACFG_CHKPT_H
#define ACFG_CHKPT_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

struct msg_handle;
struct msg;

/** @{ */
/** The checkpoint peer's address. */
#define ACFG_CHKPT_NODE 0xFE000000u
#define ACFG_CHKPT_SAP 76u
/** @} */

/** @{ */
/** Opcodes of the requests. */
#define ACFG_OPC_CHKPT_CREATE 7683u
#define ACFG_OPC_CHKPT_DELETE 7684u
#define ACFG_OPC_ROLLBACK 7685u
#define ACFG_OPC_ROLLBACK_FILES 7705u
#define ACFG_OPC_CHKPT_CREATE_CFGFILE 7737u
#define ACFG_OPC_ROLLBACK_CFGFILE 7738u
#define ACFG_OPC_ROLLBACK_BY_FILE 7739u
/** @} */

/** Record types of the TLV messages. The peer gives some records no meaning beyond their
 * number: those carrying a field of the caller's record are named after the field, whose
 * name is the peer's (TEXT2 carries text2, VALUE31 value31), and those that always carry
 * the same number are FIXEDn, n being their type, with the value beside it below. */
enum acfg_chkpt_tlv_type {
  ACFG_CHKPT_TLV_REQUEST = 1,     /**< request code, second record of every request */
  ACFG_CHKPT_TLV_TEXT2 = 2,       /**< create: text2 */
  ACFG_CHKPT_TLV_NAME = 4,        /**< checkpoint name */
  ACFG_CHKPT_TLV_VALUE5 = 5,      /**< rollback to a file: value5 */
  ACFG_CHKPT_TLV_FIXED6 = 6,      /**< rollback to a file: always 0 */
  ACFG_CHKPT_TLV_STATUS = 13,     /**< replies: the peer's status */
  ACFG_CHKPT_TLV_FIXED16 = 16,    /**< rollback to a file: always 0xFFFFFFFF */
  ACFG_CHKPT_TLV_TEXT20 = 20,     /**< create: text20 */
  ACFG_CHKPT_TLV_LEAD = 21,       /**< always 1, first record of every request */
  ACFG_CHKPT_TLV_FIXED22 = 22,    /**< creates: always 2 */
  ACFG_CHKPT_TLV_FLAGS = 23,      /**< the caller's flags; 2 in a delete */
  ACFG_CHKPT_TLV_RSP_FORMAT = 24, /**< csm response: ACFG_CHKPT_RSP_FORMAT */
  ACFG_CHKPT_TLV_ID = 25,         /**< checkpoint id */
  ACFG_CHKPT_TLV_RSP_STATUS = 26, /**< csm response: the service's status */
  ACFG_CHKPT_TLV_TEXT27 = 27,     /**< creates, with ACFG_CHKPT_FLAG_TEXT27: text27 */
  ACFG_CHKPT_TLV_CFGFILE = 28,    /**< configuration file name */
  ACFG_CHKPT_TLV_VALUE31 = 31     /**< rollback to a file: value31 */
};

/** @{ */
/** The values of the records that always carry the same number. */
#define ACFG_CHKPT_LEAD_VALUE 1u             /**< ACFG_CHKPT_TLV_LEAD */
#define ACFG_CHKPT_FIXED6_VALUE 0u           /**< ACFG_CHKPT_TLV_FIXED6 */
#define ACFG_CHKPT_FIXED16_VALUE 0xFFFFFFFFu /**< ACFG_CHKPT_TLV_FIXED16 */
#define ACFG_CHKPT_FIXED22_VALUE 2u          /**< ACFG_CHKPT_TLV_FIXED22 */
#define ACFG_CHKPT_DELETE_FLAGS 2u           /**< ACFG_CHKPT_TLV_FLAGS of a delete */
/** @} */

/** @{ */
/** Request codes (record ACFG_CHKPT_TLV_REQUEST). */
#define ACFG_CHKPT_REQ_CREATE 1u
#define ACFG_CHKPT_REQ_CREATE_CFGFILE 4u
#define ACFG_CHKPT_REQ_ROLLBACK_CFGFILE 6u
#define ACFG_CHKPT_REQ_DELETE 9u
#define ACFG_CHKPT_REQ_CREATE_TEXT27 13u
#define ACFG_CHKPT_REQ_CREATE_CFGFILE_TEXT27 14u
/** @} */

/** Flag of the create records: selects the TEXT27 request codes and sends text27. */
#define ACFG_CHKPT_FLAG_TEXT27 0x100u

/** Value of record ACFG_CHKPT_TLV_RSP_FORMAT in every csm response. */
#define ACFG_CHKPT_RSP_FORMAT 1u

/** @{ */
/** Bits of the rollback records' flag words. */
#define ACFG_ROLLBACK_FLAG_SECOND 0x10u    /**< acfg_rollback_info: second string required */
#define ACFG_ROLLBACK_FLAG_PATH3 0x2000u   /**< by-file, host order: third path required */
#define ACFG_ROLLBACK_FLAG_BY_FILE 0x1000u /**< by-file, network order: set by the library */
#define ACFG_ROLLBACK_FLAG_CFGFILE 0x10u   /**< cfgfile record: see its request */
/** @} */

/* ---- Caller records ---------------------------------------------------------------- */

/** Checkpoint create. Strings NUL-terminated within their fields. */
typedef struct acfg_chkpoint_create_info {
  char name[64];   /**< 1 to 63 characters */
  char text2[80];  /**< 1 to 79 characters */
  char text20[80]; /**< 0 to 79 characters */
  char text27[80]; /**< 1 to 79 characters with ACFG_CHKPT_FLAG_TEXT27, else not read */
  uint32_t flags;  /**< ACFG_CHKPT_FLAG_TEXT27 or 0 */
} acfg_chkpoint_create_info;

ACFG_STATIC_ASSERT(sizeof(acfg_chkpoint_create_info) == 308, "create record is 308 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_chkpoint_create_info, text2) == 64, "text2 at 64");
ACFG_STATIC_ASSERT(offsetof(acfg_chkpoint_create_info, text20) == 144, "text20 at 144");
ACFG_STATIC_ASSERT(offsetof(acfg_chkpoint_create_info, text27) == 224, "text27 at 224");
ACFG_STATIC_ASSERT(offsetof(acfg_chkpoint_create_info, flags) == 304, "flags at 304");

/** Checkpoint create from a configuration file. */
typedef struct acfg_chkpoint_cfgfile_info {
  char name[64];     /**< 1 to 63 characters */
  char cfgfile[128]; /**< 1 to 127 characters */
  char text27[80];   /**< 1 to 79 characters with ACFG_CHKPT_FLAG_TEXT27, else not read */
  uint32_t flags;    /**< ACFG_CHKPT_FLAG_TEXT27 or 0 */
} acfg_chkpoint_cfgfile_info;

ACFG_STATIC_ASSERT(sizeof(acfg_chkpoint_cfgfile_info) == 276, "cfgfile record is 276 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_chkpoint_cfgfile_info, cfgfile) == 64, "cfgfile at 64");
ACFG_STATIC_ASSERT(offsetof(acfg_chkpoint_cfgfile_info, text27) == 192, "text27 at 192");
ACFG_STATIC_ASSERT(offsetof(acfg_chkpoint_cfgfile_info, flags) == 272, "flags at 272");

/** Rollback request, sent as it is (80 bytes). */
typedef struct acfg_rollback_info {
  char first[32];         /**< must not be empty */
  char second[32];        /**< must not be empty with ACFG_ROLLBACK_FLAG_SECOND */
  uint32_t value;         /**< must not be 0 */
  uint32_t peer_words[2]; /**< not read */
  uint32_t flags;         /**< ACFG_ROLLBACK_FLAG_SECOND or 0 */
} acfg_rollback_info;

ACFG_STATIC_ASSERT(sizeof(acfg_rollback_info) == 80, "rollback record is 80 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_info, second) == 32, "second at 32");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_info, value) == 64, "value at 64");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_info, peer_words) == 68, "peer words at 68");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_info, flags) == 76, "flags at 76");

/** Rollback files request, sent as it is (112 bytes). */
typedef struct acfg_rollback_files_info {
  char first[32];         /**< must not be empty */
  char second[32];        /**< must not be empty */
  char third[32];         /**< must not be empty */
  uint32_t peer_words[4]; /**< not read */
} acfg_rollback_files_info;

ACFG_STATIC_ASSERT(sizeof(acfg_rollback_files_info) == 112, "files record is 112 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_files_info, second) == 32, "second at 32");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_files_info, third) == 64, "third at 64");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_files_info, peer_words) == 96, "peer words at 96");

/** Rollback by file request, sent as it is (844 bytes) after the library sets
 * htonl(ACFG_ROLLBACK_FLAG_BY_FILE) in flags. */
typedef struct acfg_rollback_by_file_info {
  char first[72];  /**< must not be empty */
  uint32_t flags;  /**< ACFG_ROLLBACK_FLAG_PATH3 tested in host order */
  char path1[256]; /**< must not be empty */
  char path2[256]; /**< must not be empty */
  char path3[256]; /**< must not be empty with ACFG_ROLLBACK_FLAG_PATH3 */
} acfg_rollback_by_file_info;

ACFG_STATIC_ASSERT(sizeof(acfg_rollback_by_file_info) == 844, "by-file record is 844 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_by_file_info, flags) == 72, "flags at 72");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_by_file_info, path1) == 76, "path1 at 76");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_by_file_info, path2) == 332, "path2 at 332");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_by_file_info, path3) == 588, "path3 at 588");

/** Rollback to a configuration file, sent as a TLV message. */
typedef struct acfg_rollback_cfgfile_info {
  char name[64];     /**< 1 to 63 characters */
  char cfgfile[128]; /**< 1 to 127 characters */
  uint32_t value5;   /**< sent as record 5 */
  uint32_t reserved; /**< not read, not sent */
  uint32_t flags;    /**< sent as record 23 */
  uint32_t value31;  /**< sent as record 31 */
} acfg_rollback_cfgfile_info;

ACFG_STATIC_ASSERT(sizeof(acfg_rollback_cfgfile_info) == 208,
                   "rollback cfgfile record is 208 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_cfgfile_info, cfgfile) == 64, "cfgfile at 64");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_cfgfile_info, value5) == 192, "value5 at 192");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_cfgfile_info, flags) == 200, "flags at 200");
ACFG_STATIC_ASSERT(offsetof(acfg_rollback_cfgfile_info, value31) == 204, "value31 at 204");

ACFG_BEGIN_DECLS

/* ---- Checkpoint requests ----------------------------------------------------------- */

/** Asks the peer for a checkpoint (opcode ACFG_OPC_CHKPT_CREATE). Records, in order: LEAD
 * (1), REQUEST (ACFG_CHKPT_REQ_CREATE, or ..._TEXT27 with the flag), TEXT2, FIXED22 (2),
 * NAME, FLAGS, TEXT20, and TEXT27 with the flag. Returns the transport's result when sent;
 * ACFG_E_BAD_MESSAGE for a null handle, info or arg; ACFG_E_INVALID for a string empty
 * where required or longer than its limit; ACFG_E_NOMEM; ACFG_E_SEND when the transport
 * refused; or the payload codec's status. */
ACFG_EXPORT uint32_t acfg_send_chkpoint_create_req(struct msg_handle *handle,
                                                   const acfg_chkpoint_create_info *info,
                                                   void *arg);

/** Asks for a checkpoint from a configuration file (ACFG_OPC_CHKPT_CREATE_CFGFILE).
 * Records: LEAD (1), REQUEST (ACFG_CHKPT_REQ_CREATE_CFGFILE, or ..._TEXT27 with the
 * flag), CFGFILE, FIXED22 (2), NAME, FLAGS, and TEXT27 with the flag. Statuses as for
 * acfg_send_chkpoint_create_req(). */
ACFG_EXPORT uint32_t acfg_send_chkpoint_create_cfgfile_req(struct msg_handle *handle,
                                                           const acfg_chkpoint_cfgfile_info *info,
                                                           void *arg);

/** Asks for checkpoint *id, named name (1 to 63 characters), to be deleted
 * (ACFG_OPC_CHKPT_DELETE). Records: LEAD (1), REQUEST (ACFG_CHKPT_REQ_DELETE), ID, NAME,
 * FLAGS (2). Returns the transport's result when sent; ACFG_E_INVALID for a null handle
 * or arg, a missing, empty or too long name, a null id or an id of 0; ACFG_E_NOMEM;
 * ACFG_E_SEND; or the payload codec's status. */
ACFG_EXPORT uint32_t acfg_send_chkpoint_delete_req(struct msg_handle *handle, const char *name,
                                                   const uint32_t *id, void *arg);

/** Decodes a create or delete reply: *id gets the first 4 bytes of record ID (0 when there
 * is none) and the result is the peer's status from record STATUS (0 when there is none).
 * ACFG_E_INVALID for a null id, a reply without payload or framing that lies, or a STATUS
 * or ID record shorter than 4 bytes (then *id is 0); the payload codec's status when the
 * record area cannot be attached (an empty one among them). */
ACFG_EXPORT uint32_t acfg_parse_chkpoint_create_del_reply(const struct msg *reply, uint32_t *id);

/* ---- Rollback requests ------------------------------------------------------------- */

/** Sends the 80 bytes of *info as they are (ACFG_OPC_ROLLBACK): 0 when sent. ACFG_E_INVALID
 * for a null handle, info or arg, an empty first string, an empty second string with
 * ACFG_ROLLBACK_FLAG_SECOND, or a value of 0; ACFG_E_SEND when the transport refused. */
ACFG_EXPORT uint32_t acfg_send_rollback_req(struct msg_handle *handle,
                                            const acfg_rollback_info *info, void *arg);

/** Sends the 112 bytes of *info as they are (ACFG_OPC_ROLLBACK_FILES): 0 when sent.
 * ACFG_E_INVALID for a null handle, info or arg or an empty string; ACFG_E_SEND. */
ACFG_EXPORT uint32_t acfg_send_rollback_files_req(struct msg_handle *handle,
                                                  const acfg_rollback_files_info *info, void *arg);

/** Sets htonl(ACFG_ROLLBACK_FLAG_BY_FILE) in info->flags, where it stays, and sends the 844
 * bytes (ACFG_OPC_ROLLBACK_BY_FILE): 0 when sent. ACFG_E_INVALID, with the record
 * unchanged, for a null handle, info or arg, an empty first string, path1 or path2, or an
 * empty path3 with ACFG_ROLLBACK_FLAG_PATH3; ACFG_E_SEND when the transport refused. */
ACFG_EXPORT uint32_t acfg_send_rollback_by_file_req(struct msg_handle *handle,
                                                    acfg_rollback_by_file_info *info, void *arg);

/** Asks for a rollback to a configuration file (ACFG_OPC_ROLLBACK_CFGFILE). Records: LEAD
 * (1), REQUEST (ACFG_CHKPT_REQ_ROLLBACK_CFGFILE), CFGFILE, NAME, FIXED16 (0xFFFFFFFF),
 * FIXED6 (0), VALUE31, VALUE5, FLAGS. Returns the transport's result when sent;
 * ACFG_E_BAD_MESSAGE for a null handle, info or arg; ACFG_E_INVALID for a name or cfgfile
 * empty or too long, or for ACFG_ROLLBACK_FLAG_CFGFILE set while name[32] is NUL (a name
 * of at most 32 characters); ACFG_E_NOMEM; ACFG_E_SEND; or the payload codec's status. */
ACFG_EXPORT uint32_t acfg_send_rollback_cfgfile_req(struct msg_handle *handle,
                                                    const acfg_rollback_cfgfile_info *info,
                                                    void *arg);

/* ---- Rollback replies -------------------------------------------------------------- */

/** Decodes a rollback reply of two network-order words, status and value: 0 with *value
 * set to the value; the peer's non-zero status with *value 0. ACFG_E_INVALID for a null
 * value, and, with *value 0, for a reply without payload or shorter than 8 bytes. */
ACFG_EXPORT uint32_t acfg_parse_rollback_reply(const struct msg *reply, uint32_t *value);

/** Decodes a files reply of three words: status and value in network order, then a word
 * passed on as received. 0 with *value and *second set; else as acfg_parse_rollback_reply()
 * (12 bytes needed), *value 0 when value is not null and *second untouched. A null second
 * is refused with ACFG_E_INVALID as well. */
ACFG_EXPORT uint32_t acfg_parse_rollback_files_reply(const struct msg *reply, uint32_t *value,
                                                     uint32_t *second);

/** Decodes a rollback-to-file reply (a TLV message): *status gets the first 4 bytes of its
 * last STATUS record (0 when there is none) and the result is 0. ACFG_E_INVALID for a
 * null status, a reply without payload or framing that lies, or a STATUS record shorter
 * than 4 bytes (*status 0); the payload codec's status when the record area cannot be
 * attached. */
ACFG_EXPORT uint32_t acfg_parse_rollback_cfgfile_reply(const struct msg *reply, uint32_t *status);

/* ---- The receiving side of checkpoint messages ------------------------------------- */

/** The request code of a received checkpoint or rollback TLV message: record REQUEST, the
 * first record after an optional LEAD record. ACFG_E_NO_HANDLE when that record is of
 * another type; ACFG_E_INVALID for a message without payload, framing that lies, or a
 * REQUEST record shorter than 4 bytes; the payload codec's status when the record area
 * cannot be attached or the record cannot be read. */
ACFG_EXPORT uint32_t acfg_csm_parse_rbk_chkpt_message(const struct msg *message);

/** Answers request, a received checkpoint or rollback message, with a TLV message of two
 * records: RSP_FORMAT (ACFG_CHKPT_RSP_FORMAT), then RSP_STATUS (status). Returns the
 * transport's result when sent; ACFG_E_BAD_MESSAGE for a null handle or request;
 * ACFG_E_NOMEM; ACFG_E_SEND; or the payload codec's status. */
ACFG_EXPORT uint32_t acfg_csm_send_response(struct msg_handle *handle, const struct msg *request,
                                            uint32_t status);

ACFG_END_DECLS

#endif
