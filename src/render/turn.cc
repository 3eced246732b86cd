// The process-wide rendering turn: one compare-and-swap when a rendering starts, one store
// when it ends.
#include "render/turn.h"

#include <atomic>

#include "trace/diag.h"

namespace acfg {
namespace {

// The thread that renders, named by the address of its own thread-local byte; null while
// no thread renders.
std::atomic<const void *> holder{nullptr};
thread_local const char this_thread = 0;

}  // namespace

RenderTurn::RenderTurn(const char *operation) {
  const void *expected = nullptr;
  if (holder.compare_exchange_strong(expected, &this_thread, std::memory_order_acquire)) {
    taken_ = true;
  } else if (expected != &this_thread) {
    refused_ = true;
    diag_err(
        "acfg: %s refused (ACFG_E_BUSY): another thread is rendering a command tree, and the "
        "command-line library's rendering state serves one rendering at a time per process\n",
        operation);
  }
}

RenderTurn::~RenderTurn() {
  if (taken_) holder.store(nullptr, std::memory_order_release);
}

}  // namespace acfg
