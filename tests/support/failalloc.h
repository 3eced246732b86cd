// Allocation-failure injection for the test-only build of libacfg (acfg_failalloc), whose
// calls to malloc, calloc, realloc, strdup and strndup are linked to the __wrap_ functions
// of this module. Only the library's own allocations are counted and failed: GLib's, the
// test's and GoogleTest's go straight to the C library.
#ifndef ACFG_TESTS_SUPPORT_FAILALLOC_H
#define ACFG_TESTS_SUPPORT_FAILALLOC_H

#include <functional>

namespace failalloc {

enum class Mode {
  kOnce,        // only the chosen allocation fails
  kFromThenOn,  // the chosen allocation and every later one fail
};

// Counts the library's allocations from now on and fails the nth (1-based) as mode says.
void arm(unsigned nth, Mode mode);
// Stops failing; allocations are still counted.
void disarm();
// Allocations the library asked for since the last arm().
unsigned calls();
// True when an allocation has been failed since the last arm().
bool fired();

// Runs attempt(nth) for nth = 1, 2, ... with the nth library allocation failing in mode,
// until an attempt runs without any failure being injected; returns how many allocation
// sites were failed. attempt() sets up, calls the operation, checks the promised state
// and releases everything itself.
unsigned for_each_failure(Mode mode, const std::function<void(unsigned nth)> &attempt);

// Fills every block that the library gets from malloc with byte from now on, so that a
// test sees what the library sends or keeps without writing it first; -1 stops it.
void fill_fresh_blocks(int byte);

}  // namespace failalloc

#endif
