/* Preloaded into a program, makes every allocation of more than ALLOC_LIMIT bytes (the
 * environment variable) fail as when memory runs out, so that a test can see how the
 * program meets a failure it never expects. The C library's own allocator does the rest. */
#include <errno.h>
#include <stdlib.h>

void *__libc_malloc(size_t size);
void *__libc_realloc(void *block, size_t size);

static int too_large(size_t size) {
  const char *limit = getenv("ALLOC_LIMIT");
  return limit != NULL && size > strtoull(limit, NULL, 10);
}

void *malloc(size_t size) {
  if (too_large(size)) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(size);
}

void *realloc(void *block, size_t size) {
  if (too_large(size)) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_realloc(block, size);
}
