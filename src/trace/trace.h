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
// the library's own; outside text is only ever an argument. Arguments are evaluated twice,
// so they must be free of side effects.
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

}  // namespace acfg

#define acfg_trace_elem_unguarded(elem, ...)                                                   \
  do {                                                                                         \
    const uint32_t acfg_trace_elem_ = (elem);                                                  \
    ::acfg::trace_record(acfg_trace_elem_, __VA_ARGS__);                                       \
    if (::acfg::trace_prints(acfg_trace_elem_)) dbg_print(1, dbg_module_name, 0, __VA_ARGS__); \
  } while (0)

#define acfg_trace_elem(elem, ...)                                                         \
  do {                                                                                     \
    const uint32_t acfg_trace_guard_ = (elem);                                             \
    if (acfg_trace_guard_ != 0) acfg_trace_elem_unguarded(acfg_trace_guard_, __VA_ARGS__); \
  } while (0)

#define acfg_trace(...) acfg_trace_elem(acfg_trcmux_dbg_elem, __VA_ARGS__)
#define acfg_trace_unguarded(...) acfg_trace_elem_unguarded(acfg_trcmux_dbg_elem, __VA_ARGS__)

#endif
