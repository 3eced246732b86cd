// A program that defines no generator library table gets the library's empty one, and
// every operation over it does nothing.
#include <gtest/gtest.h>

#include "acfg/dispatch.h"
#include "platform/dbg.h"
#include "support/diag_capture.h"

namespace {

TEST(NoTable, EveryOperationReturnsZeroAndCallsNothing) {
  EXPECT_EQ(acfg_cb_table_size, 0);
  dbg_hist_clear();
  const uint32_t elem = dbg_elem_create("no-table");
  acfg_cb_cfg_req req{};
  req.dbg_elem = elem;
  uint32_t run_arg[8] = {0, 0, 0, 0, 1};  // reports wanted
  acfg_cfg_file_node stale{};
  acfg_cfg_file_node *list = &stale;
  uint32_t count = 5;

  acfg_test::DiagCapture diag;
  testing::internal::CaptureStderr();
  EXPECT_EQ(acfg_cb_run_cfg_generate(run_arg), 0u);
  EXPECT_EQ(acfg_cb_start_cfg_get(&req, &list, &count), 0u);
  EXPECT_EQ(acfg_cb_save_cfg(1, "/tmp/x", elem), 0u);
  EXPECT_EQ(diag.out(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(dbg_hist_count(), 0u);
}

}  // namespace
