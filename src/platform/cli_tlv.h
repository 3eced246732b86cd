/* Command-line library (stand-in): 32-bit aligned TLV arrays.
 *
 * An array is a 32-bit length word followed by its record area. The length word, in host
 * byte order, counts the bytes of the record area that records occupy; a new array starts
 * with a length word of 0. Records follow one another without gaps, each starting on a
 * 4-byte boundary of the area. One record, byte by byte (all words in host byte order):
 *
 *   offset 0, 4 bytes   type   the record's type, as the caller gave it
 *   offset 4, 4 bytes   length the number of value bytes, header and padding not counted
 *   offset 8, length    value  the caller's bytes, copied unchanged
 *   then 0 to 3 bytes   pad    zero bytes up to the next multiple of 4
 *
 * So a record with a value of length bytes takes tlv32_len_get(length + 8) bytes. */
#ifndef ACFG_PLATFORM_CLI_TLV_H
#define ACFG_PLATFORM_CLI_TLV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the record header: type word and length word. */
#define TLV32_HDR_LEN 8u

/* Status codes of tlv32_array_add. */
#define TLV32_OK 0u
#define TLV32_E_ARG 0x7C000001u /* null array, or null value with a non-zero length */
#define TLV32_E_ARRAY                                                                 \
  0x7C000002u                     /* the length word exceeds the capacity or is not a \
                                     multiple of 4: not an array this operation wrote */
#define TLV32_E_FULL 0x7C000003u  /* the record does not fit in the remaining capacity */
#define TLV32_E_FLAGS 0x7C000004u /* a flags argument other than 0 */

/* Bytes that a record of n bytes (header included) takes in an array: n rounded up to a
 * multiple of 4. Never less than n: for n above 0xFFFFFFFC, where the rounded value does
 * not fit in 32 bits, the result is 0xFFFFFFFF, more than any array can hold. */
uint32_t tlv32_len_get(uint32_t n);

/* Appends one record of the given type with length bytes of value after the records
 * already in array (the address of the length word), zeroes its padding and advances the
 * length word by tlv32_len_get(length + 8). capacity is the size of the record area in
 * bytes, the length word not counted; nothing is ever written past it. flags must be 0.
 * Returns TLV32_OK, or one of the TLV32_E_ codes above, with the array unchanged. */
uint32_t tlv32_array_add(void *array, uint32_t capacity, uint32_t type, uint32_t length,
                         const void *value, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
