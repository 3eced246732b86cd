// The dynamic library invoker stand-in, run against the test generator library.
#include "platform/dl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Runs dl_invoke_func, which loads a library, resolves a function by name and passes it with arg
// and result to a handler, whose status it returns. recording_handler does not call the function;
// it notes its arguments in the global seen, which SetUp clears and the tests read afterwards.
constexpr const char *kLib = GEN_LIB_PATH;

struct HandlerCall {
  int calls = 0;
  void *func = nullptr;
  void *arg = nullptr;
  uint32_t *result = nullptr;
};
HandlerCall seen;

// Records what it was given and answers with a status of its own.
int recording_handler(void *func, void *arg, uint32_t *result) {
  // The old count is read before the assignment, so calls grows while the other fields are
  // replaced.
  seen = {seen.calls + 1, func, arg, result};
  *result = 55;
  // Differs from the 55 stored in result, so the two ways back to the caller cannot be confused.
  return 17;
}

class DlInvokeTest : public testing::Test {
 protected:
  void SetUp() override { seen = {}; }
};

TEST_F(DlInvokeTest, CallsTheHandlerWithTheResolvedFunctionAndPassesItsResultBack) {
  int arg = 0;
  uint32_t result = 0;
  EXPECT_EQ(dl_invoke_func(kLib, "run_a", &arg, &result, recording_handler), 17);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.arg, &arg);
  EXPECT_EQ(seen.result, &result);
  EXPECT_EQ(result, 55u);
  EXPECT_NE(seen.func, nullptr);
}

TEST_F(DlInvokeTest, ResolvesTheSameFunctionTheLoaderFinds) {
  // Holding the library open keeps it at one address during the call, so the two function pointers
  // can be compared.
  void *own = dlopen(kLib, RTLD_NOW);
  ASSERT_NE(own, nullptr) << dlerror();
  uint32_t result = 0;
  EXPECT_EQ(dl_invoke_func(kLib, "start_b", nullptr, &result, recording_handler), 17);
  EXPECT_EQ(seen.func, dlsym(own, "start_b"));
  // Without this the library would stay loaded, and LeavesNoLibraryLoadedBehind would fail at its
  // first check if run in the same process.
  dlclose(own);
}

TEST_F(DlInvokeTest, LeavesNoLibraryLoadedBehind) {
  uint32_t result = 0;
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so null here makes the same
  // check after the call meaningful.
  ASSERT_EQ(dlopen(kLib, RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(dl_invoke_func(kLib, "run_a", nullptr, &result, recording_handler), 17);
  EXPECT_EQ(dlopen(kLib, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(DlInvokeTest, FailuresReturnTheirCodeWithoutCallingTheHandler) {
  struct Case {
    const char *lib;
    const char *func;
    bool with_handler;
    int status;
    const char *in_err;  // what dl_err() must mention
  };
  const Case cases[] = {
      {"/nonexistent/libnone.so", "run_a", true, DL_E_NO_LIBRARY, "/nonexistent/libnone.so"},
      {kLib, "no_such_function", true, DL_E_NO_FUNCTION, "no_such_function"},
      {nullptr, "run_a", true, DL_E_INVALID, "null"},
      {kLib, nullptr, true, DL_E_INVALID, "null"},
      {kLib, "run_a", false, DL_E_INVALID, "null"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.lib ? c.lib : "(null)") + " " + (c.func ? c.func : "(null)"));
    uint32_t result = 3;
    EXPECT_EQ(dl_invoke_func(c.lib, c.func, nullptr, &result,
                             c.with_handler ? recording_handler : nullptr),
              c.status);
    EXPECT_NE(std::string(dl_err()).find(c.in_err), std::string::npos) << dl_err();
    EXPECT_EQ(result, 3u);
  }
  EXPECT_EQ(seen.calls, 0);
}

TEST(ErrToStr, NamesEveryCode) {
  EXPECT_STREQ(err_to_str(DL_OK), "Success");
  // Held as strings so that the comparisons below look at the text and not at pointers.
  const std::string failures[] = {err_to_str(DL_E_INVALID), err_to_str(DL_E_NO_LIBRARY),
                                  err_to_str(DL_E_NO_FUNCTION)};
  // rfind from position 0 can match only at the start, so this tests that no failure text begins
  // with "Success".
  for (const std::string &text : failures) EXPECT_NE(text.rfind("Success", 0), 0u) << text;
  EXPECT_NE(failures[0], failures[1]);
  EXPECT_NE(failures[1], failures[2]);
  EXPECT_NE(failures[0], failures[2]);
  EXPECT_STREQ(err_to_str(7), "Unknown status 0x00000007");
  EXPECT_STREQ(err_to_str(static_cast<int>(0x405F0005u)), "Unknown status 0x405f0005");
}

}  // namespace
