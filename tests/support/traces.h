// Reading the library's traces back in tests.
//
// Every trace records one ACFG_TRACE_EVENT in the debug facility's history: the debug
// element as a 32-bit word, then the text with its NUL. Guarded traces are recorded only
// while a debug element is set, which trace_start() does for the test process.
#ifndef ACFG_TESTS_SUPPORT_TRACES_H
#define ACFG_TESTS_SUPPORT_TRACES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "acfg/trace.h"
#include "platform/dbg.h"

namespace acfg_test {

// Sets the test process's debug element (made on first use) as the library's, so that
// guarded traces are recorded, and empties the history. The element.
inline uint32_t trace_start() {
  static const uint32_t debug_elem = dbg_elem_create("acfg-test");
  acfg_trcmux_dbg_elem_set(debug_elem);
  dbg_hist_clear();
  return debug_elem;
}

// Unsets the library's debug element: guarded traces are no longer recorded.
inline void trace_stop() {
  acfg_trcmux_dbg_elem_set(0);
}

namespace traces_detail {

// The texts of the trace records held, oldest first; with only_elem, of that element's only.
inline std::vector<std::string> collect(bool only_elem, uint32_t elem) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < dbg_hist_count(); ++i) {
    uint32_t event = 0, length = 0;
    const void *record = nullptr;
    if (dbg_hist_get(i, &event, &record, &length) != 0 || event != ACFG_TRACE_EVENT) continue;
    uint32_t record_elem;
    std::memcpy(&record_elem, record, sizeof record_elem);
    if (only_elem && record_elem != elem) continue;
    texts.emplace_back(static_cast<const char *>(record) + sizeof record_elem);
  }
  return texts;
}

}  // namespace traces_detail

// The texts of the trace records written since the history was last emptied, oldest first.
inline std::vector<std::string> traces() {
  return traces_detail::collect(false, 0);
}

// The same, of the records of debug element elem only.
inline std::vector<std::string> traces_of(uint32_t elem) {
  return traces_detail::collect(true, elem);
}

// True when one of the trace records reads text exactly.
inline bool traced(const std::string &text) {
  for (const std::string &t : traces())
    if (t == text) return true;
  return false;
}

}  // namespace acfg_test

#endif
