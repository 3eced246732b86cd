// Invoking the generator of one row of the static generator table. The program defines
// its own table, which takes the place of the library's rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "acfg/dispatch.h"
#include "acfg/service.h"
#include "dispatch/gen_fixture.h"
#include "support/seams.h"
#include "support/traces.h"

// Each test calls acfg_invoke_lib_func with a row index and three values, then checks two records:
// the calls and arguments kept by the gen_ fixture, and the trace lines. SetUp rewrites the three
// rows of the interposed table and starts tracing, so a test begins with one row that works, one
// whose library is missing and one whose function is absent. TearDown stops the tracing again.
ACFG_TEST_INTERPOSE acfg_cfg_cb_entry acfg_cfg_cb_table[3];
ACFG_TEST_INTERPOSE int32_t acfg_cfg_cb_table_size = 3;

namespace {

const std::string lib = gen_test::kLib;

class LibInvokeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The path must be shorter than the field to leave room for its terminating zero; otherwise
    // the test stops before a row is written.
    ASSERT_LT(lib.size(), sizeof(acfg_cfg_cb_entry::lib_name));
    set_row(0, gen_test::kLib, "gen_row");
    set_row(1, gen_test::kMissingLib, "gen_row");
    set_row(2, gen_test::kLib, "gen_absent");
    acfg_test::trace_start();
  }
  void TearDown() override { acfg_test::trace_stop(); }

  static void set_row(int row, const char *lib_name, const char *func_name) {
    acfg_cfg_cb_table[row] = acfg_cfg_cb_entry{};
    // Rows 0, 1 and 2 get SAPs 100, 101 and 102, so a search for 100 leads to row 0.
    acfg_cfg_cb_table[row].sap = 100 + static_cast<uint32_t>(row);
    gen_test::set_field(acfg_cfg_cb_table[row].lib_name, lib_name);
    gen_test::set_field(acfg_cfg_cb_table[row].func_name, func_name);
  }

  gen_test::GenLib gen_;
};

std::string invoking(const char *func, const std::string &library) {
  return std::string("Invoking Function:") + func + " from Library:" + library + "\n";
}

TEST_F(LibInvokeTest, CallsTheGeneratorOfTheRowFoundBySapWithTheThreeValues) {
  acfg_invoke_lib_func(acfg_cfg_cb_table_search_by_sap(100), 1, 2, 3);
  EXPECT_EQ(gen_.log(), "gen_row();");
  EXPECT_EQ(gen_.row_args()[0], 1u);
  EXPECT_EQ(gen_.row_args()[1], 2u);
  EXPECT_EQ(gen_.row_args()[2], 3u);
  EXPECT_EQ(gen_test::traces(), (std::vector<std::string>{invoking("gen_row", lib)}));
}

TEST_F(LibInvokeTest, ValuesArePointerWide) {
  int message = 0;
  const auto address = reinterpret_cast<uintptr_t>(&message);
  acfg_invoke_lib_func(0, address, UINTPTR_MAX, 0);
  EXPECT_EQ(gen_.row_args()[0], address);
  EXPECT_EQ(gen_.row_args()[1], UINTPTR_MAX);
}

TEST_F(LibInvokeTest, InvokerFailuresAreTracedWithItsText) {
  acfg_invoke_lib_func(1, 1, 2, 3);
  acfg_invoke_lib_func(2, 1, 2, 3);
  const std::vector<std::string> seen = gen_test::traces();
  // Each failing call leaves two traces, the announcement and then the error, so entries 0 and 1
  // belong to row 1, and 2 and 3 to row 2.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], invoking("gen_row", gen_test::kMissingLib));
  EXPECT_EQ(seen[1].rfind("Error while invoking function:", 0), 0u) << seen[1];
  EXPECT_NE(seen[1].find(gen_test::kMissingLib), std::string::npos) << seen[1];
  EXPECT_EQ(seen[2], invoking("gen_absent", lib));
  EXPECT_EQ(seen[3].rfind("Error while invoking function:", 0), 0u) << seen[3];
  EXPECT_NE(seen[3].find("gen_absent"), std::string::npos) << seen[3];
  EXPECT_EQ(gen_.log(), "");
}

TEST_F(LibInvokeTest, RowOutsideTheTableIsTracedAndCallsNothing) {
  // The valid rows are 0 to 2: -1 and 3 are the nearest values outside them, the other two the
  // farthest.
  const int32_t rows[] = {-1, 3, INT32_MIN, INT32_MAX};
  for (const int32_t row : rows) acfg_invoke_lib_func(row, 1, 2, 3);
  EXPECT_EQ(gen_.log(), "");
  const std::vector<std::string> seen = gen_test::traces();
  ASSERT_EQ(seen.size(), std::size(rows));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], "No generator table row:" + std::to_string(rows[i]) + " of 3\n");
}

}  // namespace
