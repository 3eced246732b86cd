// Trace recording, the library's debug element and the event-history printer.
#include "trace/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "trace/diag.h"

uint32_t acfg_trcmux_dbg_elem = 0;

namespace acfg {
namespace {

// One history record: the debug element, then the text with its terminator.
struct HistRecord {
  uint32_t elem;
  char text[ACFG_TRACE_TEXT_MAX + 1];
};

// Event names, indexed by the low 16 bits of an event identifier.
constexpr const char *kEventNames[] = {"E_ACFG_MSG"};

constexpr uint32_t kTextEvent = 0x510000u;

}  // namespace

void trace_record(uint32_t elem, const char *format, ...) {
  if (dbg_hist_check(ACFG_TRACE_EVENT, elem) != 0) return;
  HistRecord record;
  record.elem = elem;
  va_list args;
  va_start(args, format);
  std::vsnprintf(record.text, sizeof record.text, format, args);
  va_end(args);
  const auto length = static_cast<uint32_t>(sizeof record.elem + std::strlen(record.text) + 1);
  dbg_hist_event(ACFG_TRACE_EVENT, length, &record);
}

}  // namespace acfg

void acfg_trcmux_dbg_elem_set(uint32_t elem) {
  acfg_trcmux_dbg_elem = elem;
}

int acfg_hist_print_event(const char *text, uint32_t a1, uint32_t event_id, uint32_t a3,
                          uint32_t a4, uint32_t a5) {
  if (text == nullptr) {
    acfg::diag_out("NULL buffer pointer\n");
    return 1;
  }
  const uint32_t index = event_id & 0xFFFFu;
  const char *name = index < std::size(acfg::kEventNames) ? acfg::kEventNames[index] : nullptr;
  dbg_hist_print_header(a5, name, a1, a3, a4);
  if ((event_id & 0x7FFFFFFFu) == acfg::kTextEvent)
    acfg::diag_out("  [%s]", text);
  else
    acfg::diag_out("Unknown Event\n");
  return 0;
}
