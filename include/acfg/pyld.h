/** @file
 * Payload TLV codec: 16-bit type, 16-bit length, value records.
 *
 * A payload is a run of records with no padding, count or terminator between them:
 *
 *   offset 0  type, unsigned 16-bit
 *   offset 2  length of the value in bytes, unsigned 16-bit
 *   offset 4  value, length bytes, as the writer gave them
 *
 * The type and length are in the byte order of the platform's I/O buffer library; values
 * are copied byte for byte (a 32-bit number travels as its host representation).
 *
 * Building: acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_BUILD), one acfg_pyld_tlv_add() per
 * record, acfg_pyld_tlv_get_payload() for the finished bytes, acfg_pyld_tlv_release().
 * Reading: acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_READ), acfg_pyld_tlv_attach_payload(),
 * acfg_pyld_tlv_get_next() until it returns non-zero, acfg_pyld_tlv_release(). Reading
 * copies nothing: value addresses point into the attached bytes, which stay the caller's.
 *
 * Status: 0 on success, ACFG_E_PYLD_NULL (0x41D60020) for a null argument,
 * ACFG_E_PYLD_ATTACH (0x41D6001F) for an attach without handle, data or length, or the
 * buffer library's own non-zero status passed through unchanged (running out of records
 * while reading is reported that way). No operation traces or prints.
 *
 * A handle that acfg_pyld_tlv_init() initialised is released once with
 * acfg_pyld_tlv_release(); one whose initialisation failed is not released. */
#ifndef ACFG_PYLD_H
#define ACFG_PYLD_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

struct iovec;

#define ACFG_PYLD_MODE_READ 0u  /**< mode of a handle that reads a payload */
#define ACFG_PYLD_MODE_BUILD 1u /**< mode of a handle that builds one */

/** Bytes a record takes besides its value. */
#define ACFG_PYLD_TLV_HDR_SIZE 4u

/** Payload buffer handle, provided by the caller (on the stack, say): 32 bytes, 4-byte
 * aligned, on 32-bit and 64-bit hosts alike. Word 0 holds the mode, written by
 * acfg_pyld_tlv_init(); the other 28 bytes belong to the I/O buffer library. */
typedef struct acfg_pyld_buf {
  uint32_t mode;           /**< ACFG_PYLD_MODE_READ or ACFG_PYLD_MODE_BUILD */
  uint32_t buf_private[7]; /**< the I/O buffer library's */
} acfg_pyld_buf;

ACFG_STATIC_ASSERT(sizeof(acfg_pyld_buf) == 32, "payload buffer handle is 32 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_pyld_buf, mode) == 0, "the mode is word 0");

ACFG_BEGIN_DECLS

/* ---- Set-up and release ------------------------------------------------------------ */

/** Stores mode (ACFG_PYLD_MODE_BUILD or ACFG_PYLD_MODE_READ) in word 0 and initialises the
 * buffer for it. ACFG_E_PYLD_NULL for a null handle; else the buffer library's status. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_init(acfg_pyld_buf *handle, uint32_t mode);

/** Selects how the following reads behave (the buffer library's option values). No
 * argument check: the buffer library's status. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_set_options(acfg_pyld_buf *handle, uint32_t option);

/** Releases what the buffer library holds for the handle; payload and value addresses
 * obtained from it are not used afterwards. ACFG_E_PYLD_NULL for a null handle. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_release(acfg_pyld_buf *handle);

/* ---- Building ---------------------------------------------------------------------- */

/** Appends one record: type, length, then length bytes at value. No argument check: the
 * first failing write's status. A failed add leaves the records before it in place. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_add(acfg_pyld_buf *handle, uint16_t type, uint16_t length,
                                       const void *value);

/** The payload built so far as one contiguous block: its address in *data and its size in
 * bytes in *size, valid until the next add or the release. ACFG_E_PYLD_NULL when the
 * handle or data is null; a null size is the buffer library's to refuse. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_get_payload(acfg_pyld_buf *handle, const void **data,
                                               uint32_t *size);

/** The payload built so far in gathered form: *count holds the room of iov on entry and
 * the parts filled on return. ACFG_E_PYLD_NULL when any argument is null. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_get_payload_iov(acfg_pyld_buf *handle, struct iovec *iov,
                                                   uint32_t *count);

/** 0 for any non-null handle, ACFG_E_PYLD_NULL for a null one; it reports no size. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_get_payload_size(acfg_pyld_buf *handle);

/* ---- Reading ----------------------------------------------------------------------- */

/** Makes length bytes at data the payload to read, from its start. The bytes stay the
 * caller's and must outlive the reads. ACFG_E_PYLD_ATTACH when the handle or data is
 * null or length is 0. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_attach_payload(acfg_pyld_buf *handle, const void *data,
                                                  uint32_t length);

/** Reads the next record: its type and length, and in *value the address of its value
 * inside the attached payload. ACFG_E_PYLD_NULL when any argument is null; at the end of
 * the payload, or for a record whose length runs past it, the buffer library's status,
 * with the fields read before the failure already written. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_get_next(acfg_pyld_buf *handle, uint16_t *type, uint16_t *length,
                                            const void **value);

/** Reads records until one of type wanted: 0 with its length and value address. The
 * records passed over are consumed. When a read fails first, its status, with length and
 * value describing the last record read. ACFG_E_PYLD_NULL when the handle, length or
 * value is null. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_get_next_of_type(acfg_pyld_buf *handle, uint16_t wanted,
                                                    uint16_t *length, const void **value);

/** Counts the records from the read position to the first failing read into *count, then
 * rewinds to the start of the payload and returns the rewind's status. ACFG_E_PYLD_NULL
 * when either argument is null. */
ACFG_EXPORT uint32_t acfg_pyld_tlv_get_num_tlvs(acfg_pyld_buf *handle, uint32_t *count);

ACFG_END_DECLS

#endif
