/* Trace facility: the library's debug element and the event-history printer.
 *
 * Every trace of the library records one history event, ACFG_TRACE_EVENT, carrying the
 * debug element and the formatted text, and prints a debug line when debugging is on for
 * the element. The element is acfg_trcmux_dbg_elem, set by acfg_srv_init() or
 * acfg_trcmux_dbg_elem_set(); 0 means the service gave none. */
#ifndef ACFG_TRACE_H
#define ACFG_TRACE_H

#include <stdint.h>

#include "acfg/export.h"

#define ACFG_TRACE_EVENT 0x730000u
/* Longest text a history record keeps; longer messages are cut in the history only. */
#define ACFG_TRACE_TEXT_MAX 511

ACFG_BEGIN_DECLS

/* The debug element of the library's traces; 0 until the service sets one. */
ACFG_EXPORT extern uint32_t acfg_trcmux_dbg_elem;

ACFG_EXPORT void acfg_trcmux_dbg_elem_set(uint32_t elem);

/* Printer of one recorded event, called back by the debug facility. With a null text it
 * writes "NULL buffer pointer" and returns 1. Otherwise it prints the event's header
 * (dbg_hist_print_header(a5, name, a1, a3, a4)), then "  [text]" for event 0x510000 (top
 * bit ignored) or the line "Unknown Event" for any other, and returns 0. */
ACFG_EXPORT int acfg_hist_print_event(const char *text, uint32_t a1, uint32_t event_id,
                                      uint32_t a3, uint32_t a4, uint32_t a5);

ACFG_END_DECLS

#endif
