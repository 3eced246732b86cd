/** @file
 * Trace facility: the library's debug element and the event-history printer.
 *
 * A trace records one history event, ACFG_TRACE_EVENT, holding its debug element (a
 * 32-bit word) and then the formatted text with its terminator, when the debug facility
 * keeps history for that element; it prints a debug line when debugging is on for the
 * element. The element is acfg_trcmux_dbg_elem, set by acfg_srv_init() or
 * acfg_trcmux_dbg_elem_set(); the generator dispatch uses the element its request names,
 * and the satellite split one of its own. While the element is 0 (the service gave none)
 * traces are skipped, except a few reports of the generator dispatch, which are then
 * printed and not recorded. */
#ifndef ACFG_TRACE_H
#define ACFG_TRACE_H

#include <stdint.h>

#include "acfg/export.h"

/** Event identifier of every trace record in the history. */
#define ACFG_TRACE_EVENT 0x730000u
/** Longest text a history record keeps; longer messages are cut in the history only. */
#define ACFG_TRACE_TEXT_MAX 511

ACFG_BEGIN_DECLS

/** The debug element of the library's traces; 0 until the service sets one. */
ACFG_EXPORT extern uint32_t acfg_trcmux_dbg_elem;

/** Sets acfg_trcmux_dbg_elem to elem; 0 skips the traces as said above. */
ACFG_EXPORT void acfg_trcmux_dbg_elem_set(uint32_t elem);

/** Printer of one recorded event, called back by the debug facility. With a null text it
 * writes "NULL buffer pointer" and returns 1. Otherwise it prints the event's header
 * (dbg_hist_print_header(a5, name, a1, a3, a4)), then "  [text]" for event 0x510000 (top
 * bit ignored) or the line "Unknown Event" for any other, and returns 0. */
ACFG_EXPORT int acfg_hist_print_event(const char *text, uint32_t a1, uint32_t event_id, uint32_t a3,
                                      uint32_t a4, uint32_t a5);

ACFG_END_DECLS

#endif
