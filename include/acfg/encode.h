/** @file
 * Element-info encoding: the size, encoding and release passes over an element tree.
 *
 * acfg_respond() runs the three passes in this order on a finished tree:
 *   1. acfg_service_info_tlv_size_get(): an upper bound B of the record area;
 *   2. acfg_service_info_tlv_add(): appends the records to a TLV array of capacity B;
 *   3. acfg_service_info_cleanup(): frees the whole tree, the service record included.
 * The tree must stay as it is from the size pass to the encoding pass: the size pass of a full
 * tree leaves, on the calling thread, a plan of the tree's records (addresses and lengths
 * of their values), which the encoding pass of the same tree writes from without walking
 * the tree again. Finding an element of any tree (every operation of acfg/elem.h that names
 * one does), releasing a tree or element, emptying the reuse cache (acfg/reuse.h) and a
 * set debug element drop the plan, and so does the encoding pass that uses it; so does an
 * array that might refuse one of its records, which is then written record by record.
 *
 * With a debug element set (acfg/trace.h), the passes run the walkers below, which trace
 * each entry. Otherwise they take a table's entries once, in the table's own order, into a
 * list kept with the reuse cache, and do the walkers' work on each entry themselves: the
 * same records, the same bound, the same reports of refused records.
 *
 * The response body is a status word, the array's length word and the records of each
 * element, with the record types and value lengths defined below. It is drawn byte by
 * byte in one place, where it is written: the top of src/wire/encode.cc.
 *
 * What id_table holds is read from the element's id_kind once the library has set it;
 * is_tlv then only travels in the element header as the generator's hint to the
 * requester. An element whose id_kind is still ACFG_ID_EMPTY (a generator filled
 * id_table itself) is read by is_tlv: message entries when it is not 0. Where a pass below
 * says "by id_kind", message entries are walked with the message-entry walker and text
 * entries with the text-entry walker.
 *
 * An owned tree (acfg_owned_hdl_init()) goes through the same operations. Its size pass
 * returns the bound kept while the tree was built (or, on a platform whose TLV array is
 * laid out otherwise, measures its records one by one); its encoding pass writes the same
 * records, each table's entries in the order they were first added, copying them in long
 * stretches; its release frees its storage block by block, never record by record. These
 * passes trace nothing: the operations that built the tree traced every addition. Of an
 * owned tree's elements, the element passes size and encode one as any other,
 * acfg_elem_dependency_cleanup() takes its dependencies off, and
 * acfg_element_info_cleanup() leaves it alone: it goes with its tree. The table walkers
 * (acfg_filter_*) are for a full tree's tables only.
 *
 * Arguments: the passes walk a tree that acfg_hdl_init() or acfg_owned_hdl_init() made and
 * take no null tree, element or array; the three release operations ignore a null tree or
 * element, as free() does. acfg_tlv_add() hands a null array or value to tlv32_array_add(),
 * whose refusal it prints like any other. The walkers are GLib callbacks over the tree's own
 * tables. */
#ifndef ACFG_ENCODE_H
#define ACFG_ENCODE_H

#include <glib.h>
#include <stddef.h>
#include <stdint.h>

#include "acfg/elem.h"
#include "acfg/export.h"
#include "acfg/status.h"

/** @{ */
/** The response body's head: the status word, then the array's length word (the bytes of
 * the record area that records take); the records follow it. */
#define ACFG_RSP_BODY_STATUS_OFFSET 0u
#define ACFG_RSP_BODY_LENGTH_OFFSET 4u
#define ACFG_RSP_BODY_HEAD_SIZE 8u
/** @} */

/** @{ */
/** Record types of the response body. */
#define ACFG_TLV_ELEM 0u
#define ACFG_TLV_DEPENDENCY 1u
#define ACFG_TLV_TEXT 2u
#define ACFG_TLV_IFINDEX 3u
#define ACFG_TLV_MESSAGE 5u
#define ACFG_TLV_KEYSTR 6u
#define ACFG_TLV_KEY 7u
/** @} */

/** @{ */
/** Value lengths of the records of fixed size. */
#define ACFG_TLV_ELEM_LEN 20u       /**< element header: uuid, elem_id, elem_arg, flags, is_tlv */
#define ACFG_TLV_DEPENDENCY_LEN 12u /**< dep_uuid, dep_elem_id, conditional */
#define ACFG_TLV_IFINDEX_LEN 4u     /**< the interface index of an id_table entry */
#define ACFG_TLV_KEY_ID_LEN 4u      /**< the id of a key_table entry */
/** @} */

/** User data of the encoding walkers: the type of the entry's key record, the array (the
 * address of the body's length word) and the capacity of the record area in bytes. */
typedef struct acfg_filter_ctx {
  uint32_t type;     /**< record type of the entry's key */
  void *array;       /**< the body's length word */
  uint32_t capacity; /**< bytes of the record area */
} acfg_filter_ctx;

#if UINTPTR_MAX == 0xFFFFFFFFu
ACFG_STATIC_ASSERT(sizeof(acfg_filter_ctx) == 12, "filter context is three 32-bit words");
ACFG_STATIC_ASSERT(offsetof(acfg_filter_ctx, array) == 4, "array at 4");
ACFG_STATIC_ASSERT(offsetof(acfg_filter_ctx, capacity) == 8, "capacity at 8");
#endif

ACFG_BEGIN_DECLS

/* ---- Size pass ------------------------------------------------------------------------
 * L(n) below is tlv32_len_get(n). The walkers have the shape of a GLib GHFunc: they add
 * to the uint32_t running total that user_data points to. None can fail. The bound equals
 * what the encoding pass writes unless a record is refused or a message entry left out;
 * acfg_respond() zeroes the room those leave. */

/** Sum of acfg_element_info_tlv_size_get() over the tree's elements; 0 for an empty tree. */
ACFG_EXPORT uint32_t acfg_service_info_tlv_size_get(acfg_service_info *hdl);

/** Bound of one element's records: L(28), the dependencies, L(n + 9) for the text, L(L + 8)
 * for a saved copy of length L, and the walkers below over the three tables. id_table is
 * walked by id_kind: acfg_filter_tag_tlv_size_get for message entries,
 * acfg_filter_str_tlv_size_get for text entries. */
ACFG_EXPORT uint32_t acfg_element_info_tlv_size_get(acfg_elem_info *elem);

/** Number of the element's dependencies times L(20). */
ACFG_EXPORT uint32_t acfg_elem_dependency_info_tlv_size_get(acfg_elem_info *elem);

/** Text entry: adds L(12) + L(n + 9), n the length of the GString value. */
ACFG_EXPORT void acfg_filter_str_tlv_size_get(gpointer key, gpointer value, gpointer total);

/** Message entry: adds L(12) + L(L + 8), L the message's length word; a null message adds
 * L(12) only. */
ACFG_EXPORT void acfg_filter_tag_tlv_size_get(gpointer key, gpointer value, gpointer total);

/** keystr_table entry: adds L(k + 9) + L(n + 9), k the key string's length, n the text's. */
ACFG_EXPORT void acfg_filter_keystr_tlv_size_get(gpointer key, gpointer value, gpointer total);

/** key_table entry (value an acfg_key_info): adds L(n + 9) + L(12) + L(k + 9), n the length
 * of lines, k the key string's length. */
ACFG_EXPORT void acfg_filter_key_tlv_size_get(gpointer key, gpointer value, gpointer total);

/* ---- Encoding pass --------------------------------------------------------------------
 * array is the address of the body's length word, capacity the bound of the size pass.
 * A record the array refuses is reported by acfg_tlv_add() and left out; the pass goes
 * on. The tree is only read. The walkers take an acfg_filter_ctx as user data. */

/** acfg_element_info_tlv_add() for every element, in list order. */
ACFG_EXPORT void acfg_service_info_tlv_add(acfg_service_info *hdl, void *array, uint32_t capacity);

/** The element's records in the order given at the top of this header; id_table by
 * id_kind: acfg_filter_tag_tlv_add for message entries, acfg_filter_str_tlv_add for text
 * entries. */
ACFG_EXPORT void acfg_element_info_tlv_add(acfg_elem_info *elem, void *array, uint32_t capacity);

/** One type-1 record per dependency, in list order. */
ACFG_EXPORT void acfg_elem_dependency_info_tlv_add(acfg_elem_info *elem, void *array,
                                                   uint32_t capacity);

/** Text entry: a record of ctx->type with the 4 key bytes, then type 2 with the text. */
ACFG_EXPORT void acfg_filter_str_tlv_add(gpointer key, gpointer value, gpointer ctx);

/** Message entry: a record of ctx->type with the 4 key bytes, then type 5 with the first L
 * bytes of the message. A null message prints "ERROR: acfg_filter_tag_tlv_add: no
 * payload"; a message too short to hold its magic word (60 bytes and one address-wide
 * word), or whose magic word is neither 0x1ABCD nor 0xCDAB0100, prints "ERROR:
 * acfg_filter_tag_tlv_add: bad message"; either way on the error stream (acfg/diag.h), and
 * no value record follows the key record. */
ACFG_EXPORT void acfg_filter_tag_tlv_add(gpointer key, gpointer value, gpointer ctx);

/** keystr_table entry: type 6 with the key string, then type 2 with the text. */
ACFG_EXPORT void acfg_filter_keystr_tlv_add(gpointer key, gpointer value, gpointer ctx);

/** key_table entry: two records of ctx->type (id, then lines), then type 2 with the key. */
ACFG_EXPORT void acfg_filter_key_tlv_add(gpointer key, gpointer value, gpointer ctx);

/** Appends one record with tlv32_array_add(array, capacity, type, length, value, 0).
 * Returns its result: 0 when the record was added; otherwise the non-zero result, which
 * is also written to the error stream (acfg/diag.h) in lower-case hexadecimal. */
ACFG_EXPORT uint32_t acfg_tlv_add(void *array, uint32_t capacity, uint32_t type, uint32_t length,
                                  const void *value);

/* ---- Release pass ---------------------------------------------------------------------
 * Keys, key records, dependency, element and service records, saved copies and message
 * entry copies are C-library blocks (free); GStrings are freed with their characters.
 * Element and dependency records, the emptied tables that acfg_elem_info_create() made and
 * element texts go to the calling thread's reuse cache instead while it has room for them
 * (acfg/reuse.h). The table walkers have the shape of a GLib GHRFunc and return TRUE
 * (remove the entry); their user data is not read. */

/** Releases every element in list order, then the element index and the service record;
 * hdl is gone afterwards. A null hdl is ignored. A table's entries are taken out of it, so
 * that GLib frees its bucket arrays, before the keys and values are freed. */
ACFG_EXPORT void acfg_service_info_cleanup(acfg_service_info *hdl);

/** Releases the dependencies, the entries of the three tables (id_table by id_kind:
 * message entries free the key and the block 44 bytes before the stored message, text
 * entries go through acfg_filter_str_cleanup), the tables, the text, the saved copy and
 * the element record. A null elem is ignored. */
ACFG_EXPORT void acfg_element_info_cleanup(acfg_elem_info *elem);

/** Frees each dependency record of the element and clears its list. A null elem is
 * ignored. */
ACFG_EXPORT void acfg_elem_dependency_cleanup(acfg_elem_info *elem);

/** Text entry: frees the key and, when not null, the GString value. */
ACFG_EXPORT gboolean acfg_filter_str_cleanup(gpointer key, gpointer value, gpointer unused);

/** keystr_table entry: frees the key and, when not null, the GString value. */
ACFG_EXPORT gboolean acfg_filter_keystr_cleanup(gpointer key, gpointer value, gpointer unused);

/** key_table entry: frees the key and, when not null, the value's lines and the value. */
ACFG_EXPORT gboolean acfg_filter_key_cleanup(gpointer key, gpointer value, gpointer unused);

/** Frees the key only; the value is left to the caller. */
ACFG_EXPORT gboolean acfg_filter_tlv_cleanup(gpointer key, gpointer value, gpointer unused);

ACFG_END_DECLS

#endif
