/** @file
 * Reuse cache: the emptied records, tables and strings of released trees, and the working
 * room of the passes, kept for the next trees on the same thread.
 *
 * Building a tree allocates, for every element, its record, three hash tables and a text
 * string, and releasing it frees them all again: for a large answer, most of the cost of
 * building and releasing. So releasing a tree (acfg_respond(), acfg_service_info_cleanup(),
 * acfg_element_info_cleanup()) keeps the element and dependency records, the emptied
 * tables that acfg_elem_info_create() made, the keys of key_table and keystr_table (blocks
 * of at most 79 bytes) and their acfg_key_info records, and the texts whose room is at
 * most 1 KiB of elements, of key strings (keystr_table values) and of keys' lines
 * (acfg_key_info.lines) in a cache of the calling thread; acfg_elem_info_create(),
 * acfg_elem_dependency_create() and the operations that add keys and key strings take
 * from it before they allocate. In steady state an answer then costs no allocator call for
 * these. A reused record or table is exactly what a new one would be: zeroed records (a
 * key record is filled in whole by the operation that takes it), empty tables with their
 * hash and equality functions, empty texts with room for what they are taken for (at
 * least 128 bytes for an element's), key blocks with room for the key copied into them.
 * Interface indexes, other values, saved copies, larger keys and texts and tables put in
 * place of the ones acfg_elem_info_create() made are always freed.
 *
 * The passes over a tree keep their working room here as well: the plan that the size
 * pass leaves for the encoding pass, and the list of a table's entries (acfg/encode.h).
 *
 * Each thread's cache holds at most the limit (ACFG_REUSE_CACHE_LIMIT_DEFAULT unless set),
 * counted in the bytes asked of the C library's allocator: a release keeps what fits
 * and frees the rest, and the passes' room is kept after a pass only while all the cache
 * holds stays within the limit. A thread's cache is freed when the thread ends. Nothing
 * else of a tree outlives its release. */
#ifndef ACFG_REUSE_H
#define ACFG_REUSE_H

#include <stddef.h>

#include "acfg/export.h"

/** Bytes that each thread's cache holds at most until acfg_reuse_cache_limit_set(). */
#define ACFG_REUSE_CACHE_LIMIT_DEFAULT (16u * 1024u * 1024u)

ACFG_BEGIN_DECLS

/** Sets the limit of every thread's cache, in bytes; 0 disables the cache. The calling
 * thread's cache is emptied at once when it holds more than the new limit. Another
 * thread's cache that holds more keeps it until that thread's next release, which first
 * frees it all and then keeps what fits the new limit. */
ACFG_EXPORT void acfg_reuse_cache_limit_set(size_t bytes);

/** Frees everything the calling thread's cache holds, the passes' room included; the cache
 * stays enabled. */
ACFG_EXPORT void acfg_reuse_cache_empty(void);

/** Bytes the calling thread's cache holds: its records, tables and texts with their
 * characters, and the passes' room. */
ACFG_EXPORT size_t acfg_reuse_cache_bytes(void);

ACFG_END_DECLS

#endif
