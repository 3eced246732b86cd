/* Debug facility (stand-in): debug elements, event history and debug printing.
 *
 * A debug element is a non-zero 32-bit handle naming one service's debug settings: a debug
 * flag word (flag 1: print debug lines) and a history switch. Recorded events go to one
 * process-wide ring buffer of DBG_HIST_CAPACITY records that tests and tools read back.
 * Element 0 stands for "no element": its flags are 0 and its history is off.
 *
 * Threads: every operation may be called from several threads at once; the element table
 * and the ring are locked. dbg_module_name is written once, before threads start. A
 * record read back with dbg_hist_get() is overwritten once DBG_HIST_CAPACITY further
 * events are recorded, so read the ring back while no thread records. */
#ifndef ACFG_PLATFORM_DBG_H
#define ACFG_PLATFORM_DBG_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DBG_HIST_CAPACITY 256u
#define DBG_HIST_RECORD_MAX 1024u

/* The module name that debug lines carry; the service may overwrite it. */
extern char dbg_module_name[64];

/* A new debug element with debug flags 0 and history on; 0 when no more can be made. */
uint32_t dbg_elem_create(const char *name);
void dbg_elem_flags_set(uint32_t elem, uint32_t flags);
void dbg_elem_hist_set(uint32_t elem, int enabled);

/* 0 when event is to be recorded for elem, non-zero to skip it. */
int dbg_hist_check(uint32_t event, uint32_t elem);
/* Stores a copy of length bytes of record (at most DBG_HIST_RECORD_MAX) in the ring. */
void dbg_hist_event(uint32_t event, uint32_t length, const void *record);
/* Non-zero when all of flags are set for elem; a and b are levels this stand-in ignores. */
int dbg_level_check(uint32_t elem, uint32_t a, uint32_t b, uint32_t flags);
/* Writes one line "module: text" to standard error, adding a newline if text has none. */
void dbg_print(int level, const char *module, int flags, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
/* Prints the header of one recorded event to standard output. */
void dbg_hist_print_header(uint32_t a5, const char *event_name, uint32_t a1, uint32_t a3,
                           uint32_t a4);

/* Reading the ring back, oldest first: the number of records held, and record i. */
size_t dbg_hist_count(void);
int dbg_hist_get(size_t index, uint32_t *event, const void **record, uint32_t *length);
void dbg_hist_clear(void);

#ifdef __cplusplus
}
#endif

#endif
