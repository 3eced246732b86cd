/** @file
 * Diagnostic sink: where the library's own texts go.
 *
 * A few operations write texts of their own: progress of startup captures, refused TLV
 * records, reports of the generator dispatch, the event-history printer. Each text goes
 * to the sink as the bytes the operation writes, with no newline added or taken away,
 * tagged with its stream: ACFG_DIAG_OUT for reports (standard output by default) or
 * ACFG_DIAG_ERR for errors (standard error by default). A service that wants them
 * elsewhere (its own log, a test's buffer) sets a sink of its own.
 *
 * Threads: acfg_diag_sink_set() and the library's writes may run on several threads at
 * once. Each text reaches one sink, whole, and a sink is never called from two threads at
 * once, so it needs no lock of its own. Once acfg_diag_sink_set() returns, the sink it
 * replaced is called no more, and its ctx may be freed. */
#ifndef ACFG_DIAG_H
#define ACFG_DIAG_H

#include <stddef.h>

#include "acfg/export.h"

/** The stream a text belongs to. */
typedef enum acfg_diag_stream {
  ACFG_DIAG_OUT = 1, /**< reports: standard output by default */
  ACFG_DIAG_ERR = 2  /**< errors: standard error by default */
} acfg_diag_stream;

/** A sink: receives length bytes of text (not NUL-terminated, never null) for stream, with
 * the ctx given to acfg_diag_sink_set(). It must not call back into the library. */
typedef void (*acfg_diag_fn)(void *ctx, acfg_diag_stream stream, const char *text, size_t length);

ACFG_BEGIN_DECLS

/** Sends the library's texts to fn, called with ctx, from now on; a null fn restores the
 * default (standard output and standard error). */
ACFG_EXPORT void acfg_diag_sink_set(acfg_diag_fn fn, void *ctx);

ACFG_END_DECLS

#endif
