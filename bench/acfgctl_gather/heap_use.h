// The heap that this process holds, counted block by block: the program defines the C
// library's allocation functions over the library's own (__libc_malloc and the like), so
// that every block of malloc, calloc, realloc, the aligned allocators and operator new
// (which takes its memory from malloc) counts by its usable size until it is freed.
#ifndef ACFG_BENCH_HEAP_USE_H
#define ACFG_BENCH_HEAP_USE_H

#include <cstddef>

namespace heap_use {

std::size_t in_use();  // bytes in blocks not yet freed
std::size_t peak();    // the most in use at once since the last reset_peak()
void reset_peak();     // from now, the peak starts at what is in use

}  // namespace heap_use

#endif
