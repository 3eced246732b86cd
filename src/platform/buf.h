/* I/O buffer library (stand-in): the byte buffer under the payload TLV codec.
 *
 * A handle is an area of BUF_HANDLE_SIZE bytes that its user provides (no alignment beyond
 * 4 bytes is needed). Word 0 is the user's: buf_init reads it as the mode, 1 for a payload
 * to be built, 0 for a payload to be read, and no operation writes it. The other bytes are
 * this library's: options, read and write positions, the storage.
 *
 * Building: buf_init allocates a block that grows (malloc/realloc) as bytes are appended,
 * up to BUF_SIZE_MAX bytes; buf_get_payload hands out the bytes appended so far as one
 * contiguous block, valid until the next append or the release. Reading: buf_attach_payload
 * makes the caller's bytes the payload (they stay the caller's and are never written) and
 * reads walk them front to back, never past the attached length. A read handle with
 * nothing attached holds an empty payload.
 *
 * 16-bit fields travel in network byte order (most significant byte first).
 *
 * An option record is BUF_OPTION_WORDS 32-bit words; word 0 is the option value, the others
 * are 0. Option values: BUF_OPT_INIT (given to buf_init), BUF_OPT_FIELDS (header fields
 * follow) and BUF_OPT_IN_PLACE (buf_read_data gives values in place, without copying).
 * buf_read_data works only under BUF_OPT_IN_PLACE.
 *
 * Every operation returns 0 on success or one of the BUF_E_ codes below. A handle that
 * buf_init accepted is released once with buf_release; one that it refused needs no
 * release. */
#ifndef ACFG_PLATFORM_BUF_H
#define ACFG_PLATFORM_BUF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct iovec;

#define BUF_HANDLE_SIZE 32u
#define BUF_OPTION_WORDS 7
#define BUF_SIZE_MAX (16u * 1024u * 1024u)

#define BUF_MODE_READ 0u
#define BUF_MODE_BUILD 1u

#define BUF_OPT_INIT 1u
#define BUF_OPT_FIELDS 16u
#define BUF_OPT_IN_PLACE 32u

#define BUF_E_ARG 0x42B00001u    /* null handle, record or pointer argument; value too wide */
#define BUF_E_STATE 0x42B00002u  /* handle not initialised, released, or of the other mode */
#define BUF_E_MODE 0x42B00003u   /* word 0 holds neither BUF_MODE_READ nor BUF_MODE_BUILD */
#define BUF_E_OPTION 0x42B00004u /* unknown option value; buf_read_data outside IN_PLACE */
#define BUF_E_NOMEM 0x42B00005u  /* the storage could not be allocated or grown */
#define BUF_E_FULL 0x42B00006u   /* the payload would grow beyond BUF_SIZE_MAX */
#define BUF_E_END 0x42B00007u    /* fewer bytes remain than the read asks for */

/* Prepares the handle for the mode in its word 0, with the options of the record. A build
 * handle gets its first block here (BUF_E_NOMEM when that fails). */
uint32_t buf_init(void *handle, const uint32_t *options);
uint32_t buf_set_options(void *handle, const uint32_t *options);

/* Build handles: append two bytes (BUF_E_ARG for a value above 0xFFFF), or count bytes of
 * data (data may be null when count is 0). A failed append leaves the payload unchanged. */
uint32_t buf_write_u16(void *handle, uint32_t value);
uint32_t buf_write_data(void *handle, const void *data, uint32_t count);

/* Build handles: the address and size of the payload built so far, never a null address. */
uint32_t buf_get_payload(void *handle, const void **data, uint32_t *size);
/* Build handles: the payload as gathered parts. *count holds the room of iov on entry (at
 * least 1, else BUF_E_ARG) and the parts filled on return: always 1, the whole block. */
uint32_t buf_get_payload_iov(void *handle, struct iovec *iov, uint32_t *count);

/* Read handles: makes length bytes at data the payload, read position at its start. */
uint32_t buf_attach_payload(void *handle, const void *data, uint32_t length);
/* Read handles: reads two bytes into *value and advances; BUF_E_END when fewer remain. */
uint32_t buf_read_u16(void *handle, uint16_t *value);
/* Read handles under BUF_OPT_IN_PLACE: stores the address of the next count bytes inside
 * the attached payload and advances past them; BUF_E_END, position unchanged, when fewer
 * remain. */
uint32_t buf_read_data(void *handle, const void **value, uint32_t count);
/* Read handles: back to the start of the payload. */
uint32_t buf_rewind(void *handle);

/* Frees the storage of a build handle; the handle is uninitialised afterwards. */
uint32_t buf_release(void *handle);

/* For tests: after `after` further successful allocations, every allocation of this
 * library fails until buf_alloc_fault_clear(). */
void buf_alloc_fault_set(uint32_t after);
void buf_alloc_fault_clear(void);

#ifdef __cplusplus
}
#endif

#endif
