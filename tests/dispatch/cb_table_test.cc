// The operations over a generator library table that the program defines itself, run
// against a real shared library of test generator functions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "acfg/dispatch.h"
#include "acfg/startup.h"
#include "dispatch/gen_fixture.h"
#include "dispatch/gen_lib.h"
#include "platform/dbg.h"
#include "platform/dl.h"
#include "support/diag_capture.h"
#include "support/seams.h"

// The program's table: these definitions take the place of the library's empty one. Test
// programs are built with hidden visibility, so they are exported explicitly.
ACFG_TEST_INTERPOSE acfg_cb_entry acfg_cb_table[8];
// Number of rows in use. set_rows sets it after filling the table, and TearDown returns it to 0.
ACFG_TEST_INTERPOSE int32_t acfg_cb_table_size = 0;

namespace {

using gen_test::invoking;
using gen_test::kLib;
using gen_test::kMissingLib;
using gen_test::returned;
using gen_test::traces;
using gen_test::unable;

// A table row in short form: the library and the function for each of the three operations. Tests
// pass "" for the operations they do not exercise.
struct Row {
  const char *lib;
  const char *run;
  const char *start;
  const char *save;
};

const std::string lib = kLib;

void write_file(const std::string &path, const std::string &line) {
  std::ofstream(path) << line << "\n";
}

std::string read_file(const std::string &path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The expected reasons come from err_to_str itself, so the tests check which status is reported
// and not how it is worded.
const std::string no_lib = err_to_str(DL_E_NO_LIBRARY);
const std::string no_func = err_to_str(DL_E_NO_FUNCTION);

class CbTableTest : public testing::Test {
 protected:
  void SetUp() override {
    // set_field cuts text that does not fit, so a longer build path would make the rows name a
    // different file and the tests fail far from the cause.
    ASSERT_LT(std::strlen(kLib), sizeof(acfg_cb_entry::lib_name)) << "build path too long";
    // Tests compare the recorded traces as a whole, so those of earlier tests have to go first.
    dbg_hist_clear();
    elem_ = dbg_elem_create("dispatch");
  }
  void TearDown() override {
    // The table is global to the program; a size of 0 hides the rows this test leaves in it.
    acfg_cb_table_size = 0;
    free_list();
  }

  // Releases the nodes held in list_. The next pointer is read before its node is freed, and list_
  // ends up null, so calling this again does nothing.
  void free_list() {
    while (list_ != nullptr) {
      acfg_cfg_file_node *next = list_->next;
      std::free(list_);
      list_ = next;
    }
  }

  // Replaces the table from its first row on. Each entry is zeroed before it is filled, so nothing
  // of an earlier test's row remains, and the size is written last from the number of rows stored.
  void set_rows(std::initializer_list<Row> rows) {
    ASSERT_LE(rows.size(), std::size(acfg_cb_table));
    int32_t i = 0;
    for (const Row &row : rows) {
      acfg_cb_entry &entry = acfg_cb_table[i++];
      entry = acfg_cb_entry{};
      gen_test::set_field(entry.lib_name, row.lib);
      gen_test::set_field(entry.run_cfg_func, row.run);
      gen_test::set_field(entry.start_cfg_func, row.start);
      gen_test::set_field(entry.save_cfg_func, row.save);
    }
    acfg_cb_table_size = i;
  }

  // Runs acfg_cb_start_cfg_get and returns the paths of the list, checking the count.
  std::vector<std::string> start_files(uint32_t flags, uint32_t dbg_elem,
                                       const char *dir = "/cfg") {
    acfg_cb_cfg_req req{};
    req.id = 9;
    gen_test::set_field(req.path, dir);
    req.flags = flags;
    req.dbg_elem = dbg_elem;
    // No list in these tests is this long, so a call that leaves count unset fails the comparison
    // below.
    uint32_t count = 99;
    EXPECT_EQ(acfg_cb_start_cfg_get(&req, &list_, &count), 0u);
    std::vector<std::string> paths;
    for (const acfg_cfg_file_node *node = list_; node != nullptr; node = node->next) {
      EXPECT_NE(node->valid, 0);
      paths.emplace_back(node->path);
    }
    EXPECT_EQ(count, paths.size());
    return paths;
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so each test starts
  // with an empty log and keeps the library loaded throughout.
  gen_test::GenLib gen_;
  uint32_t elem_ = 0;
  // Owned by the fixture: TearDown frees the nodes unless the test has passed them on and set this
  // to null.
  acfg_cfg_file_node *list_ = nullptr;
};

// ---- running configuration ----------------------------------------------------------

TEST_F(CbTableTest, RunCallsEveryRowFirstToLastWithTheArgument) {
  set_rows({{kLib, "run_a", "", ""}, {kLib, "run_b", "", ""}});
  gen_run_arg arg{};
  arg.id = 5;
  acfg_test::DiagCapture diag;
  EXPECT_EQ(acfg_cb_run_cfg_generate(&arg), 0u);
  EXPECT_EQ(diag.out(), "");
  EXPECT_EQ(gen_.log(), "run_a(5);run_b(5);");
}

TEST_F(CbTableTest, RunReportsFailuresOnlyWhenTheArgumentAsks) {
  // The first two rows never reach a function, so the log holds only run_fail and run_b. A failing
  // row does not stop the walk, and the overall result stays 0.
  set_rows({{kMissingLib, "run_a", "", ""},
            {kLib, "run_absent", "", ""},
            {kLib, "run_fail", "", ""},
            {kLib, "run_b", "", ""}});
  const std::string reports = unable("run_a", kMissingLib, no_lib.c_str()) + "\n" +
                              unable("run_absent", lib, no_func.c_str()) + "\n" +
                              returned("run_fail", lib, err_to_str(GEN_RUN_FAILURE)) + "\n";
  // The same functions run in both passes; only the output differs, with nothing for 0 and three
  // lines in table order for 1.
  for (const uint32_t report : {0u, 1u}) {
    SCOPED_TRACE(report);
    gen_.clear_log();
    gen_run_arg arg{};
    arg.id = 3;
    arg.report = report;
    acfg_test::DiagCapture diag;
    testing::internal::CaptureStderr();
    EXPECT_EQ(acfg_cb_run_cfg_generate(&arg), 0u);
    EXPECT_EQ(diag.out(), report != 0 ? reports : "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // nothing traced
    EXPECT_EQ(gen_.log(), "run_fail(3);run_b(3);");
  }
}

// ---- startup configuration ----------------------------------------------------------

TEST_F(CbTableTest, StartListComesBackInTableOrder) {
  set_rows({{kLib, "", "start_a", ""}, {kLib, "", "start_b", ""}, {kLib, "", "start_c", ""}});
  EXPECT_EQ(start_files(0, elem_),
            (std::vector<std::string>{"/cfg/a.cfg", "/cfg/b.cfg", "/cfg/c.cfg"}));
  // The functions run from the last row to the first while the list reads first to last, which is
  // the result of putting each new record at the front.
  EXPECT_EQ(gen_.log(), "start_c();start_b();start_a();");
  EXPECT_EQ(traces(), (std::vector<std::string>{invoking("start_c", lib), invoking("start_b", lib),
                                                invoking("start_a", lib)}));
}

TEST_F(CbTableTest, StartListJoinsThroughCatFile) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array.
  char dir[] = "/tmp/cb_table_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string base = dir;
  // Each file holds its own name, so the joined text shows the order in which the files were read.
  for (const char *name : {"first", "a", "b", "c"}) write_file(base + "/" + name + ".cfg", name);
  set_rows({{kLib, "", "start_a", ""}, {kLib, "", "start_b", ""}, {kLib, "", "start_c", ""}});
  ASSERT_EQ(start_files(0, 0, dir).size(), 3u);
  const std::string out = base + "/out.cfg";
  EXPECT_EQ(acfg_cat_file(out.c_str(), (base + "/first.cfg").c_str(), list_, 0), 0u);
  list_ = nullptr;  // consumed
  EXPECT_EQ(read_file(out), "first\na\nb\nc\n");
  for (const char *name : {"first", "a", "b", "c", "out"})
    std::remove((base + "/" + name + ".cfg").c_str());
  // rmdir removes only an empty directory, hence the files are deleted before it.
  rmdir(dir);
}

TEST_F(CbTableTest, StartFailuresAddNoRecordAndAreTraced) {
  set_rows({{kLib, "", "start_a", ""},
            {kLib, "", "start_fail", ""},
            {kMissingLib, "", "start_b", ""},
            {kLib, "", "start_absent", ""},
            {kLib, "", "start_unnamed", ""},
            {kLib, "", "start_c", ""}});
  // start_fail names a file but returns an error, and start_unnamed returns 0 with its flag at 0;
  // neither yields a record.
  EXPECT_EQ(start_files(0, elem_), (std::vector<std::string>{"/cfg/a.cfg", "/cfg/c.cfg"}));
  // start_unnamed leaves just its invoking line, since it is not an error. The unable lines carry
  // a newline of their own and the returned line does not; the comparison is exact, so this
  // matters.
  EXPECT_EQ(
      traces(),
      (std::vector<std::string>{
          invoking("start_c", lib), invoking("start_unnamed", lib), invoking("start_absent", lib),
          unable("start_absent", lib, no_func.c_str()) + "\n", invoking("start_b", kMissingLib),
          unable("start_b", kMissingLib, no_lib.c_str()) + "\n", invoking("start_fail", lib),
          returned("start_fail", lib, err_to_str(GEN_START_FAILURE)), invoking("start_a", lib)}));
}

TEST_F(CbTableTest, StartFunctionThatNamesNothingDoesNotRepeatThePreviousFile) {
  // Rows run last to first, so start_a has filled its output before start_silent is called. If
  // that output were carried over, /cfg/a.cfg would be listed twice.
  set_rows({{kLib, "", "start_silent", ""}, {kLib, "", "start_a", ""}});
  EXPECT_EQ(start_files(0, elem_), (std::vector<std::string>{"/cfg/a.cfg"}));
  EXPECT_EQ(gen_.log(), "start_a();start_silent();");
}

TEST_F(CbTableTest, StartPathFillingItsFieldIsCut) {
  set_rows({{kLib, "", "start_unterminated", ""}});
  // The function writes no terminator, so the record keeps 255 characters and ends the string
  // itself.
  EXPECT_EQ(start_files(0, elem_), (std::vector<std::string>{std::string(255, 'x')}));
}

TEST_F(CbTableTest, StartPrintsInvocationLinesWhenTheRequestAsks) {
  set_rows({{kLib, "", "start_a", ""}, {kLib, "", "start_b", ""}});
  acfg_test::DiagCapture diag;
  EXPECT_EQ(start_files(ACFG_CB_CFG_REQ_STDOUT, elem_).size(), 2u);
  // With the flag set, the invoking lines go to standard output instead of the trace history,
  // still last row first.
  EXPECT_EQ(diag.out(), invoking("start_b", lib) + "\n" + invoking("start_a", lib) + "\n");
  EXPECT_TRUE(traces().empty());
}

TEST_F(CbTableTest, StartWithoutDebugElementAnnouncesNothingButStillTracesFailures) {
  set_rows({{kLib, "", "start_a", ""}, {kLib, "", "start_absent", ""}});
  for (const uint32_t flags : {0u, ACFG_CB_CFG_REQ_STDOUT}) {
    SCOPED_TRACE(flags);
    // The node from the first pass has to be released before the second pass stores its list in
    // list_.
    free_list();
    acfg_test::DiagCapture diag;
    testing::internal::CaptureStderr();
    EXPECT_EQ(start_files(flags, 0).size(), 1u);
    EXPECT_EQ(diag.out(), "");
    // Element 0 keeps no history; its traces are printed as debug lines.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "acfg: " + unable("start_absent", lib, no_func.c_str()) + "\n");
  }
}

TEST_F(CbTableTest, StartRefusesNullArguments) {
  set_rows({{kLib, "", "start_a", ""}});
  acfg_cb_cfg_req req{};
  uint32_t count = 0;
  // Each call has exactly one null argument, so each check is tried on its own. The empty log
  // below shows that the refusal comes before start_a runs.
  EXPECT_EQ(acfg_cb_start_cfg_get(nullptr, &list_, &count), ACFG_E_INVALID);
  EXPECT_EQ(acfg_cb_start_cfg_get(&req, nullptr, &count), ACFG_E_INVALID);
  EXPECT_EQ(acfg_cb_start_cfg_get(&req, &list_, nullptr), ACFG_E_INVALID);
  EXPECT_EQ(gen_.log(), "");
}

// ---- save configuration -------------------------------------------------------------

TEST_F(CbTableTest, SaveCallsEveryRowLastToFirstWithTheRequest) {
  set_rows({{kLib, "", "", "save_a"}, {kLib, "", "", "save_b"}});
  EXPECT_EQ(acfg_cb_save_cfg(42, "/tmp/saved.cfg", elem_), 0u);
  // The fields in the order the generator logs them: id, path, flags, which are 0 here, and debug
  // element.
  const std::string details = "(42,/tmp/saved.cfg,0," + std::to_string(elem_) + ");";
  EXPECT_EQ(gen_.log(), "save_b" + details + "save_a" + details);
  EXPECT_EQ(traces(), (std::vector<std::string>{invoking("save_b", lib), invoking("save_a", lib)}));
}

TEST_F(CbTableTest, SaveTracesFailuresAndGoesOn) {
  set_rows({{kLib, "", "", "save_a"},
            {kLib, "", "", "save_fail"},
            {kMissingLib, "", "", "save_b"},
            {kLib, "", "", "save_absent"}});
  EXPECT_EQ(acfg_cb_save_cfg(1, "p", elem_), 0u);
  // Unlike in the startup traces, the unable lines here have no newline at the end.
  EXPECT_EQ(traces(), (std::vector<std::string>{
                          invoking("save_absent", lib), unable("save_absent", lib, no_func.c_str()),
                          invoking("save_b", kMissingLib),
                          unable("save_b", kMissingLib, no_lib.c_str()), invoking("save_fail", lib),
                          returned("save_fail", lib, err_to_str(GEN_SAVE_FAILURE)),
                          invoking("save_a", lib)}));
  // save_absent and save_b were never reached, so only save_fail and then save_a left entries.
  EXPECT_EQ(gen_.log(), "save_fail(1,p,0," + std::to_string(elem_) + ");save_a(1,p,0," +
                            std::to_string(elem_) + ");");
}

TEST_F(CbTableTest, SavePathLongerThanItsFieldIsCut) {
  set_rows({{kLib, "", "", "save_a"}});
  const std::string path(300, 'p');
  EXPECT_EQ(acfg_cb_save_cfg(2, path.c_str(), 0), 0u);
  // Of the 300 characters 255 arrive, which leaves one byte of the field for the terminator.
  EXPECT_EQ(gen_.log(), "save_a(2," + path.substr(0, 255) + ",0,0);");
}

}  // namespace
