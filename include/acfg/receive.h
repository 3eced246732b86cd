/** @file
 * Receiving side of configuration responses: chunk reassembly and body decoding.
 *
 * A requester hands every response message it receives to acfg_rsp_reasm_chunk_add()
 * until acfg_rsp_reasm_body_get() yields the body, then decodes the body with
 * acfg_rsp_body_decode() into plain records:
 *
 *   acfg_rsp_reasm r;
 *   acfg_rsp_reasm_init(&r, 0);
 *   while (acfg_rsp_reasm_body_get(&r, &body, &size) == ACFG_E_RSP_INCOMPLETE)
 *     ... receive a message; if (acfg_rsp_reasm_chunk_add(&r, opcode, payload, length))
 *         give up ...
 *   acfg_rsp_body_decode(body, size, &decoded, &fault_offset);
 *   ... read decoded->elems ...
 *   acfg_rsp_decoded_cleanup(decoded);
 *   acfg_rsp_reasm_cleanup(&r);
 *
 * Everything that arrives is checked before it is used: a message or body that lies about
 * its sizes is refused with an ACFG_E_RSP_ status, never read past its end. The checks
 * come from the sender's format: the chunks of acfg/respond.h, and the body drawn at the
 * top of src/wire/encode.cc. The chunk header carries
 * no offset, so two swapped chunks of equal size cannot be told apart; a reordering that
 * moves the last chunk, or a chunk of another size, is detected.
 *
 * Arguments: a null reassembly, body, output or size address gets ACFG_E_INVALID; a null
 * payload is a message shorter than its header (ACFG_E_RSP_TRUNCATED). acfg_rsp_reasm_init(),
 * acfg_rsp_reasm_cleanup() and acfg_rsp_decoded_cleanup() ignore null, and
 * acfg_rsp_reasm_sap_get() gives 0 for it. */
#ifndef ACFG_RECEIVE_H
#define ACFG_RECEIVE_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/respond.h"
#include "acfg/status.h"

/* ---- Reassembly ------------------------------------------------------------------------ */

/** Largest body that acfg_rsp_reasm_init() accepts when given a limit of 0: the 64 MiB of
 * ACFG_RSP_BODY_MAX, the largest a service sends. */
#define ACFG_RSP_BODY_MAX_DEFAULT ACFG_RSP_BODY_MAX

/** The reassembly of one response. The caller owns the record (on its stack or anywhere);
 * its fields are the library's and are read only through the operations below. */
typedef struct acfg_rsp_reasm {
  uint8_t *body;       /**< the body as far as received; allocated by the first chunk */
  uint32_t limit;      /**< largest total_size accepted */
  uint32_t total_size; /**< from the first chunk; 0 before it */
  uint32_t received;   /**< body bytes received */
  uint32_t sap;        /**< the responder's SAP, from the first chunk */
  uint32_t status;     /**< the first fault of the stream, after which every call fails */
} acfg_rsp_reasm;

ACFG_BEGIN_DECLS

/** Prepares r for a new response whose body may be up to limit bytes (0: the default).
 * Nothing is allocated until the first chunk. A null r is ignored. */
ACFG_EXPORT void acfg_rsp_reasm_init(acfg_rsp_reasm *r, uint32_t limit);

/** Takes one response message: its opcode, and the length bytes of its payload.
 * Returns 0 when the chunk was taken; otherwise, the chunk is refused and:
 *   ACFG_E_RSP_OPCODE     the opcode is not ACFG_OPC_RESPONSE; the message is not part of
 *                         the stream, which stays as it was;
 *   ACFG_E_RSP_TRUNCATED  the payload is null, shorter than the 16-byte header, or
 *                         shorter than header and chunk_size;
 *   ACFG_E_RSP_SIZE       chunk_size is 0 or above ACFG_RSP_CHUNK_MAX; the payload is
 *                         longer than header and chunk; total_size is below 8 or differs
 *                         from the first chunk's; the chunk runs past total_size;
 *   ACFG_E_RSP_TOO_LARGE  total_size is above the limit: nothing is allocated;
 *   ACFG_E_RSP_ORDER      is_last is set on a chunk that does not end the body, or clear
 *                         on the one that does, or is neither 0 nor 1; the sap differs
 *                         from the first chunk's;
 *   ACFG_E_NOMEM          the body cannot be allocated;
 *   ACFG_E_INVALID        r is null.
 * Every refusal above but ACFG_E_RSP_OPCODE ends the stream: from then on each call of
 * chunk_add and body_get returns that first status again. A chunk that comes after the
 * body is complete is refused with ACFG_E_RSP_ORDER and leaves the body available. */
ACFG_EXPORT uint32_t acfg_rsp_reasm_chunk_add(acfg_rsp_reasm *r, uint32_t opcode,
                                              const void *payload, uint32_t length);

/** When the chunk with is_last has been taken: 0, *body set to the body (owned by r, valid
 * until acfg_rsp_reasm_cleanup) and *size to its size. Otherwise ACFG_E_RSP_INCOMPLETE,
 * or the status that ended the stream; *body and *size are then untouched.
 * ACFG_E_INVALID when r, body or size is null. */
ACFG_EXPORT uint32_t acfg_rsp_reasm_body_get(const acfg_rsp_reasm *r, const uint8_t **body,
                                             uint32_t *size);

/** The SAP of the responding service, from the first chunk; 0 before it or for a null r. */
ACFG_EXPORT uint32_t acfg_rsp_reasm_sap_get(const acfg_rsp_reasm *r);

/** Releases the body and makes r ready for a new response with the same limit. A null r
 * is ignored. */
ACFG_EXPORT void acfg_rsp_reasm_cleanup(acfg_rsp_reasm *r);

ACFG_END_DECLS

/* ---- Decoding ---------------------------------------------------------------------------
 * The decoded records point into the body they were decoded from: keep the body until
 * acfg_rsp_decoded_cleanup(). Texts are NUL-terminated (their NUL travels) and come with
 * their length without the NUL. All lists are in wire order. */

/** One dependency of a decoded element. */
typedef struct acfg_rsp_dep {
  uint32_t dep_uuid;    /**< component of the element depended upon */
  uint32_t dep_elem_id; /**< element depended upon within it */
  uint32_t conditional; /**< 1 for a conditional dependency, else 0 */
} acfg_rsp_dep;

/** What a per-interface entry carries. */
typedef enum acfg_rsp_intf_kind {
  ACFG_RSP_INTF_NONE = 0, /**< the sender had no valid message for the index */
  ACFG_RSP_INTF_TEXT = 1, /**< text for the interface */
  ACFG_RSP_INTF_MSG = 2   /**< a command message for the requester to render */
} acfg_rsp_intf_kind;

/** One per-interface entry of a decoded element. */
typedef struct acfg_rsp_intf {
  uint32_t ifindex;        /**< the interface index */
  acfg_rsp_intf_kind kind; /**< what data holds */
  const void *data;        /**< TEXT: the NUL-terminated text; MSG: the message; NONE: null */
  uint32_t size;           /**< TEXT: length without the NUL; MSG: message bytes; NONE: 0 */
} acfg_rsp_intf;

/** One key string of a decoded element: a key line and the text gathered under it. */
typedef struct acfg_rsp_keystr {
  const char *key;   /**< the key line */
  uint32_t key_len;  /**< its length */
  const char *text;  /**< the text under it */
  uint32_t text_len; /**< its length */
} acfg_rsp_keystr;

/** One key of a decoded element: a key line, its id and the lines registered with it. */
typedef struct acfg_rsp_key {
  const char *key;    /**< the key line */
  uint32_t key_len;   /**< its length */
  uint32_t id;        /**< VLAN number of VLAN keys, else 0 */
  const char *lines;  /**< the lines of the key */
  uint32_t lines_len; /**< their length */
} acfg_rsp_key;

/** One decoded element, with everything its records carried. */
typedef struct acfg_rsp_elem {
  uint32_t uuid;                  /**< component that owns the element */
  uint32_t elem_id;               /**< element number within it */
  uint32_t elem_arg;              /**< the generator's value */
  uint32_t flags;                 /**< property bits */
  uint32_t is_tlv;                /**< the element's is_tlv word */
  const acfg_rsp_dep *deps;       /**< its dependencies */
  uint32_t dep_count;             /**< entries of deps */
  const char *text;               /**< its own lines */
  uint32_t text_len;              /**< their length */
  const uint8_t *saved_msg;       /**< the saved command message, or null */
  uint32_t saved_msg_len;         /**< its length */
  const acfg_rsp_intf *intfs;     /**< its per-interface entries */
  uint32_t intf_count;            /**< entries of intfs */
  const acfg_rsp_keystr *keystrs; /**< its key strings */
  uint32_t keystr_count;          /**< entries of keystrs */
  const acfg_rsp_key *keys;       /**< its keys */
  uint32_t key_count;             /**< entries of keys */
} acfg_rsp_elem;

/** A decoded body: the status word and the elements. */
typedef struct acfg_rsp_decoded {
  uint32_t status;            /**< the responder's status word */
  const acfg_rsp_elem *elems; /**< the elements, in wire order */
  uint32_t elem_count;        /**< entries of elems */
} acfg_rsp_decoded;

ACFG_BEGIN_DECLS

/** Decodes a reassembled body of size bytes. Returns 0 and *out, a block that the caller
 * releases with acfg_rsp_decoded_cleanup(). Otherwise *out is null and:
 *   ACFG_E_RSP_TRUNCATED  the body is shorter than its 8-byte head (*fault_offset 0);
 *   ACFG_E_RSP_MALFORMED  the length word runs past the body (*fault_offset 4), or the
 *                         record at body offset *fault_offset is cut, of an unknown type
 *                         or length, a text without its NUL, or out of its element's
 *                         order (0, 1..., 2, [5], (3 [2|5])..., (6 2)..., (7 7 2)...);
 *   ACFG_E_NOMEM          the records cannot be allocated;
 *   ACFG_E_INVALID        body, out or fault_offset is null.
 * Bytes after the records that the length word counts belong to no record and are not
 * read. fault_offset may be set also on success; it means something only on
 * ACFG_E_RSP_MALFORMED and ACFG_E_RSP_TRUNCATED. */
ACFG_EXPORT uint32_t acfg_rsp_body_decode(const uint8_t *body, uint32_t size,
                                          acfg_rsp_decoded **out, uint32_t *fault_offset);

/** Releases what acfg_rsp_body_decode() returned; null is ignored. */
ACFG_EXPORT void acfg_rsp_decoded_cleanup(acfg_rsp_decoded *decoded);

ACFG_END_DECLS

#endif
