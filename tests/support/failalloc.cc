// The __wrap_ allocator functions that acfg_failalloc is linked against. The test program
// itself is not wrapped, so the C library's allocator is reached here by its plain name.
#include "support/failalloc.h"

#include "acfg/reuse.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace failalloc {
namespace {

unsigned g_target = 0;  // 0: never fail
Mode g_mode = Mode::kOnce;
unsigned g_calls = 0;
bool g_fired = false;
int g_fill = -1;  // -1: fresh blocks are left as the C library gives them

// Counts one allocation and says whether it is to fail.
bool next_fails() {
  ++g_calls;
  const bool fail =
      g_target != 0 && (g_calls == g_target || (g_mode == Mode::kFromThenOn && g_calls > g_target));
  if (fail) {
    g_fired = true;
    errno = ENOMEM;
  }
  return fail;
}

}  // namespace

void arm(unsigned nth, Mode mode) {
  g_target = nth;
  g_mode = mode;
  g_calls = 0;
  g_fired = false;
}

void fill_fresh_blocks(int byte) {
  g_fill = byte;
}

void disarm() {
  g_target = 0;
}
unsigned calls() {
  return g_calls;
}
bool fired() {
  return g_fired;
}

unsigned for_each_failure(Mode mode, const std::function<void(unsigned nth)> &attempt) {
  unsigned nth = 1;
  for (;; ++nth) {
    arm(nth, mode);
    attempt(nth);
    const bool injected = fired();
    disarm();
    if (!injected) break;
  }
  return nth - 1;
}

}  // namespace failalloc

extern "C" {

void *__wrap_malloc(size_t size) {
  if (failalloc::next_fails()) return nullptr;
  void *block = std::malloc(size);
  if (block != nullptr && failalloc::g_fill >= 0) std::memset(block, failalloc::g_fill, size);
  return block;
}

void *__wrap_calloc(size_t count, size_t size) {
  return failalloc::next_fails() ? nullptr : std::calloc(count, size);
}

void *__wrap_realloc(void *block, size_t size) {
  return failalloc::next_fails() ? nullptr : std::realloc(block, size);
}

char *__wrap_strdup(const char *text) {
  return failalloc::next_fails() ? nullptr : strdup(text);
}

char *__wrap_strndup(const char *text, size_t limit) {
  return failalloc::next_fails() ? nullptr : strndup(text, limit);
}
}

namespace {
// Every allocation of the library must be there to fail: the reuse cache, which would
// serve some of them from trees released before, is off in these programs.
const bool reuse_cache_off = (acfg_reuse_cache_limit_set(0), true);
}  // namespace
