// Shared pieces of the dispatch tests: the test generator library, held open so that its
// log can be read, table rows that name its functions, and the recorded traces.
#ifndef ACFG_TESTS_DISPATCH_GEN_FIXTURE_H
#define ACFG_TESTS_DISPATCH_GEN_FIXTURE_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "acfg/dispatch.h"
#include "support/traces.h"

namespace gen_test {

// Full path of the test generator library (set by the build), and of one that is missing.
inline constexpr const char *kLib = GEN_LIB_PATH;
inline constexpr const char *kMissingLib = "/nonexistent/libgen_missing.so";

// The generator library, open for the lifetime of a test so that the dispatch's own
// loading finds the same instance and the log survives its unloading.
class GenLib {
 public:
  GenLib() : handle_(dlopen(kLib, RTLD_NOW)) {
    if (handle_ == nullptr) {
      ADD_FAILURE() << "cannot open " << kLib << ": " << dlerror();
      return;
    }
    log_ = static_cast<char *>(dlsym(handle_, "gen_log"));
    row_args_ = static_cast<uintptr_t *>(dlsym(handle_, "gen_row_args"));
    clear_log();
  }
  ~GenLib() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  GenLib(const GenLib &) = delete;
  GenLib &operator=(const GenLib &) = delete;

  std::string log() const { return log_ != nullptr ? log_ : "<no log>"; }
  void clear_log() {
    if (log_ != nullptr) log_[0] = '\0';
  }
  const uintptr_t *row_args() const { return row_args_; }

 private:
  void *handle_;
  char *log_ = nullptr;
  uintptr_t *row_args_ = nullptr;
};

// Writes text into a fixed field the way a program's table would hold it.
template <size_t N>
void set_field(char (&field)[N], const char *text) {
  std::snprintf(field, N, "%s", text);
}

using acfg_test::traces;

// "Function <func> from library <lib> returned error: <text of status>", and the other
// report lines of the dispatch, for the expectations of the tests.
inline std::string invoking(const std::string &func, const std::string &lib) {
  return "Invoking Function " + func + " from Library " + lib;
}
inline std::string unable(const std::string &func, const std::string &lib, const char *why) {
  return "Unable to invoke Function " + func + " from library " + lib + ": " + why;
}
inline std::string returned(const std::string &func, const std::string &lib, const char *why) {
  return "Function " + func + " from library " + lib + " returned error: " + why;
}

}  // namespace gen_test

#endif
