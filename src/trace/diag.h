// The one internal printer of the library's own texts (acfg/diag.h). Every text a library
// source writes goes through diag_out() or diag_err(), which format it like printf and
// hand it to the sink in one piece.
#ifndef ACFG_SRC_TRACE_DIAG_H
#define ACFG_SRC_TRACE_DIAG_H

#include "acfg/diag.h"

namespace acfg {

// A report, standard output by default.
void diag_out(const char *format, ...) __attribute__((format(printf, 1, 2)));

// An error text, standard error by default.
void diag_err(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace acfg

#endif
