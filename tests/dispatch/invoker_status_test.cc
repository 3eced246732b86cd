// How the running-configuration dispatch reads invoker statuses: one whose text is
// "Success" counts as success. The program interposes the invoker, forwarding to the real
// one and then answering with the status under test.
#include <gtest/gtest.h>

#include <string>

#include "acfg/dispatch.h"
#include "dispatch/gen_fixture.h"
#include "dispatch/gen_lib.h"
#include "platform/dl.h"
#include "support/diag_capture.h"
#include "support/seams.h"

ACFG_TEST_INTERPOSE acfg_cb_entry acfg_cb_table[1];
ACFG_TEST_INTERPOSE int32_t acfg_cb_table_size = 0;

namespace {

constexpr int kSuccessText = 90;        // a non-zero status whose text is "Success"
constexpr int kSuccessPrefixText = 91;  // one whose text only starts with it
int status_override = 0;

}  // namespace

ACFG_TEST_INTERPOSE int dl_invoke_func(const char *lib_name, const char *func_name, void *arg,
                                       uint32_t *result, dl_invoke_handler handler) {
  const int status = acfg_test::next_definition<decltype(&dl_invoke_func)>("dl_invoke_func")(
      lib_name, func_name, arg, result, handler);
  return status_override != 0 ? status_override : status;
}

ACFG_TEST_INTERPOSE const char *err_to_str(int code) {
  if (code == kSuccessText) return "Success";
  if (code == kSuccessPrefixText) return "Success!";
  return acfg_test::next_definition<decltype(&err_to_str)>("err_to_str")(code);
}

namespace {

struct Case {
  const char *lib;
  const char *func;
  int status;
  std::string report;  // expected standard output
};

TEST(InvokerStatus, SuccessTextDefersToTheFunctionsResult) {
  const std::string lib = gen_test::kLib;
  const Case cases[] = {
      // The function ran and failed: its result decides.
      {gen_test::kLib, "run_fail", kSuccessText,
       gen_test::returned("run_fail", lib, err_to_str(GEN_RUN_FAILURE)) + "\n"},
      // Nothing ran: the result slot stays 0, so nothing is reported.
      {gen_test::kMissingLib, "run_a", kSuccessText, ""},
      // Only the exact text counts.
      {gen_test::kLib, "run_a", kSuccessPrefixText,
       gen_test::unable("run_a", lib, "Success!") + "\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.func);
    gen_test::GenLib gen;
    acfg_cb_table[0] = acfg_cb_entry{};
    gen_test::set_field(acfg_cb_table[0].lib_name, c.lib);
    gen_test::set_field(acfg_cb_table[0].run_cfg_func, c.func);
    acfg_cb_table_size = 1;
    gen_run_arg arg{};
    arg.report = 1;
    status_override = c.status;
    acfg_test::DiagCapture diag;
    EXPECT_EQ(acfg_cb_run_cfg_generate(&arg), 0u);
    EXPECT_EQ(diag.out(), c.report);
    status_override = 0;
  }
  acfg_cb_table_size = 0;
}

}  // namespace
