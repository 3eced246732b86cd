// The diagnostic sink and the printer that feeds it.
#include "trace/diag.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace acfg {
namespace {

void default_sink(void *, acfg_diag_stream stream, const char *text, size_t length) {
  std::fwrite(text, 1, length, stream == ACFG_DIAG_ERR ? stderr : stdout);
}

// The lock is held across each call, so that a sink sees one text at a time and a
// replaced sink is never called after acfg_diag_sink_set() returns.
std::mutex sink_lock;
acfg_diag_fn sink_fn = default_sink;
void *sink_ctx = nullptr;

void deliver(acfg_diag_stream stream, const char *text, size_t length) {
  const std::lock_guard<std::mutex> hold(sink_lock);
  sink_fn(sink_ctx, stream, text, length);
}

struct FreeText {
  void operator()(char *text) const { std::free(text); }
};

// Texts that fit the stack buffer, which is every text the library writes today, need
// no allocation; a longer one is formatted on the heap, or cut to the buffer when the
// heap has no room.
__attribute__((format(printf, 2, 0))) void vprint(acfg_diag_stream stream, const char *format,
                                                  va_list args) {
  char buffer[512];
  va_list again;
  va_copy(again, args);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
  const char *text = buffer;
  size_t length = needed < 0 ? 0 : static_cast<size_t>(needed);
  std::unique_ptr<char, FreeText> heap;
  if (length >= sizeof buffer) {
    heap.reset(static_cast<char *>(std::malloc(length + 1)));
    if (heap != nullptr) {
      std::vsnprintf(heap.get(), length + 1, format, again);
      text = heap.get();
    } else {
      length = sizeof buffer - 1;
    }
  }
  va_end(again);
  if (needed >= 0) deliver(stream, text, length);
}

}  // namespace

void diag_out(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprint(ACFG_DIAG_OUT, format, args);
  va_end(args);
}

void diag_err(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprint(ACFG_DIAG_ERR, format, args);
  va_end(args);
}

}  // namespace acfg

void acfg_diag_sink_set(acfg_diag_fn fn, void *ctx) {
  const std::lock_guard<std::mutex> hold(acfg::sink_lock);
  acfg::sink_fn = fn != nullptr ? fn : acfg::default_sink;
  acfg::sink_ctx = fn != nullptr ? ctx : nullptr;
}
