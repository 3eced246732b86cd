/* Reuse cache: the emptied records, tables and strings of released trees, kept for the
 * next trees built on the same thread.
 *
 * Building a tree allocates, for every element, its record, three hash tables and a text
 * string, and releasing it frees them all again: for a large answer, most of the cost of
 * building and releasing. So releasing a tree (acfg_respond(), acfg_service_info_cleanup(),
 * acfg_element_info_cleanup()) keeps the element and dependency records, the emptied
 * tables that acfg_elem_info_create() made and the element texts of up to 1 KiB in a cache
 * of the calling thread, and acfg_elem_info_create() and acfg_elem_dependency_create()
 * take from it before they allocate. In steady state an answer then costs no allocator
 * call for these. A reused record or table is exactly what a new one would be: zeroed
 * records, empty tables with their hash and equality functions, empty texts with room for
 * at least 128 bytes. Keys, values, saved copies and larger texts are always freed.
 *
 * The cache of each thread holds at most the limit in bytes (ACFG_REUSE_CACHE_LIMIT_DEFAULT
 * unless set); what does not fit is freed as before, and a thread's cache is freed when
 * the thread ends. Nothing else of a tree outlives its release. */
#ifndef ACFG_REUSE_H
#define ACFG_REUSE_H

#include <stddef.h>

#include "acfg/export.h"

#define ACFG_REUSE_CACHE_LIMIT_DEFAULT (16u * 1024u * 1024u)

ACFG_BEGIN_DECLS

/* Sets the limit of every thread's cache, in bytes; 0 disables the cache. The calling
 * thread's cache is trimmed to the new limit at once, other threads' caches at their next
 * release. */
ACFG_EXPORT void acfg_reuse_cache_limit_set(size_t bytes);

/* Frees everything the calling thread's cache holds; the cache stays enabled. */
ACFG_EXPORT void acfg_reuse_cache_empty(void);

/* Bytes the calling thread's cache holds: its records, tables and texts with their
 * characters, as the C library's allocator gave them. */
ACFG_EXPORT size_t acfg_reuse_cache_bytes(void);

ACFG_END_DECLS

#endif
