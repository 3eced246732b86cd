/*
 * Every allocation function here gets its block from the matching __libc_ function and hands it to
 * counted(), which adds the usable size to a process-wide total and lifts the peak; free() and
 * realloc() take that size off again. The size is read back from the block itself, so the counting
 * keeps no table and allocates nothing. Both totals are atomics because threads allocate
 * concurrently.
 */
#include "heap_use.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void *__libc_valloc(size_t size);
void *__libc_pvalloc(size_t size);
void __libc_free(void *block);
}

namespace {

std::atomic<std::size_t> g_in_use{0};
std::atomic<std::size_t> g_peak{0};

void *counted(void *block) {
  if (block == nullptr) return nullptr;
  const std::size_t now = g_in_use += malloc_usable_size(block);
  std::size_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once another thread has stored a value at
  // least as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return block;
}

void uncount(void *block) {
  if (block != nullptr) g_in_use -= malloc_usable_size(block);
}

}  // namespace

namespace heap_use {

std::size_t in_use() {
  return g_in_use.load();
}
std::size_t peak() {
  return g_peak.load();
}
void reset_peak() {
  g_peak.store(g_in_use.load());
}

}  // namespace heap_use

extern "C" {

void *malloc(size_t size) {
  return counted(__libc_malloc(size));
}

void *calloc(size_t count, size_t size) {
  return counted(__libc_calloc(count, size));
}

void *realloc(void *block, size_t size) {
  // Read before the call, which may release the old block. Growing 24 usable bytes to 104 takes
  // off 24, then adds 104.
  const std::size_t before = block != nullptr ? malloc_usable_size(block) : 0;
  void *moved = __libc_realloc(block, size);
  if (moved == nullptr && size != 0) return nullptr;  // the old block stays as it was
  g_in_use -= before;
  return counted(moved);
}

void *reallocarray(void *block, size_t count, size_t size) {
  size_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, bytes);
}

void *memalign(size_t alignment, size_t size) {
  return counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size) {
  return memalign(alignment, size);
}

int posix_memalign(void **block, size_t alignment, size_t size) {
  // With 8-byte pointers, 24 passes the first test but fails the second, as 24 & 23 is 16.
  if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void *made = memalign(alignment, size);
  if (made == nullptr) return ENOMEM;
  *block = made;
  return 0;
}

void *valloc(size_t size) {
  return counted(__libc_valloc(size));
}

void *pvalloc(size_t size) {
  return counted(__libc_pvalloc(size));
}

void free(void *block) {
  // The size must be read while the block is still allocated.
  uncount(block);
  __libc_free(block);
}

}  // extern "C"
