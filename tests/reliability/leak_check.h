// LeakSanitizer's recoverable leak check, where the build has it.
#ifndef ACFG_TESTS_RELIABILITY_LEAK_CHECK_H
#define ACFG_TESTS_RELIABILITY_LEAK_CHECK_H

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

// True when LeakSanitizer finds no unreachable block now; always true without it.
inline bool no_leaks_now() {
  return __lsan_do_recoverable_leak_check == nullptr || __lsan_do_recoverable_leak_check() == 0;
}

#endif
