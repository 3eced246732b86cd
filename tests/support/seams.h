// How a test takes the place of what the library calls: the four seams of this suite,
// each named once here, and the helpers they share.
//
// 1. Outside operations, by interposition. A test program defines a function of the
//    platform stand-ins (msg_send, cli_rsp_init, dbg_hist_print_header, ...) or of the C
//    library (system, calloc, malloc, syslog) as ACFG_TEST_INTERPOSE; the dynamic linker
//    binds the libraries' calls to the program's definition, which may hand on to the one
//    it replaces through next_definition(). Use it to observe or script an outside
//    operation: the shell of the startup captures (tests/startup/capture_test.cc), the
//    transport of the responder, a command-line library laid out otherwise
//    (tests/render/foreign_layout_test.cc). The first choice for anything outside.
// 2. The library's own exported functions, by the same interposition. It works because
//    libacfg reaches its exported functions through their dynamic symbols, a property of
//    the build that the tests then depend on. Use it only where no outside operation
//    reaches the path (a size pass that overstates, tests/service/respond_test.cc).
// 3. The library's allocations, by link-time wrapping (support/failalloc.h): the test-only
//    libacfg, acfg_failalloc, is linked with --wrap for the allocator, so that exactly the
//    library's own allocations are counted and failed. Use it for every out-of-memory
//    path of the library (acfg_add_test(... FAILALLOC ...)).
// 4. Internal functions, by linking the library's objects (acfg_add_test(... INTERNAL
//    ...)): for units with no exported entry, such as the diagnostic printer.
//
// Program-wide data the library looks up by name (acfg_cb_table, acfg_cfg_cb_table, the
// generator hook) is defined as ACFG_TEST_INTERPOSE too.
#ifndef ACFG_TESTS_SUPPORT_SEAMS_H
#define ACFG_TESTS_SUPPORT_SEAMS_H

#include <dlfcn.h>

// A definition that takes the place of the platform's, the C library's or the library's
// own for every dynamic reference of the process.
#define ACFG_TEST_INTERPOSE __attribute__((visibility("default")))

namespace acfg_test {

// The definition of name that the interposing one replaced: the next in the lookup order.
template <typename Fn>
Fn next_definition(const char *name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace acfg_test

#endif
