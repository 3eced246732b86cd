// The library's trace macros.
//
// acfg_trace(format, ...) is the guarded form: with no debug element set it records and
// prints nothing, and its arguments are not evaluated. acfg_trace_unguarded(format, ...)
// runs whatever the element is. The _elem forms take the debug element explicitly, for
// the generator dispatch, whose element comes from its argument block.
//
// A trace records the formatted text (cut to 511 characters) as a history event when the
// debug facility asks for it, then hands the format and the arguments themselves to
// dbg_print when the element is 0 or has debugging on. The format is always a literal of
// the library's own; outside text is only ever an argument. Each argument is evaluated
// once, when the trace runs, and its value goes to both.
#ifndef ACFG_SRC_TRACE_TRACE_H
#define ACFG_SRC_TRACE_TRACE_H

#include <cstdint>

#include "acfg/trace.h"
#include "platform/dbg.h"

namespace acfg {

// Records one history event for elem when dbg_hist_check asks for it.
void trace_record(uint32_t elem, const char *format, ...) __attribute__((format(printf, 2, 3)));

// True when the debug line is to be printed for elem.
inline bool trace_prints(uint32_t elem) {
  return elem == 0 || dbg_level_check(elem, 0, 0, 1) != 0;
}

// True when the guarded traces record: a debug element is set.
inline bool trace_on() {
  return acfg_trcmux_dbg_elem != 0;
}

// Never called: the trace macros name it in an unevaluated operand, so that the compiler
// checks each call site's format against its arguments.
int trace_format_check(const char *format, ...) __attribute__((format(printf, 1, 2)));

// One trace for elem: the history record, then the debug line, from the same argument
// values.
#pragma GCC diagnostic push
// The format is checked at the call site, through trace_format_check.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename... Args>
void trace_emit(uint32_t elem, const char *format, Args... args) {
  trace_record(elem, format, args...);
  if (trace_prints(elem)) dbg_print(1, dbg_module_name, 0, format, args...);
}
#pragma GCC diagnostic pop

}  // namespace acfg

#define acfg_trace_elem_unguarded(elem, ...)                           \
  (static_cast<void>(sizeof(::acfg::trace_format_check(__VA_ARGS__))), \
   ::acfg::trace_emit((elem), __VA_ARGS__))

#define acfg_trace_elem(elem, ...)                                                         \
  do {                                                                                     \
    const uint32_t acfg_trace_guard_ = (elem);                                             \
    if (acfg_trace_guard_ != 0) acfg_trace_elem_unguarded(acfg_trace_guard_, __VA_ARGS__); \
  } while (0)

#define acfg_trace(...) acfg_trace_elem(acfg_trcmux_dbg_elem, __VA_ARGS__)
#define acfg_trace_unguarded(...) acfg_trace_elem_unguarded(acfg_trcmux_dbg_elem, __VA_ARGS__)

#endif
