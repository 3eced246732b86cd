// Startup capture and joining: the command lines built, the statuses judged, and cat and
// diff run for real on files of the test's own.
//
// The test program defines system() itself, so the library's calls land here: each
// command line is recorded, then either answered with a scripted status or handed to the
// C library's system() to run.
#include <signal.h>
#include <stdlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acfg/startup.h"
#include "platform/sysm.h"
#include "startup/temp_dir.h"
#include "support/diag_capture.h"
#include "support/seams.h"

namespace {

struct SystemCalls {
  std::vector<std::string> commands;
  std::optional<int> scripted_status;  // none: run the command for real
  // Before a real run, every occurrence of the first text is replaced by the second.
  std::string rewrite_from, rewrite_to;
};
SystemCalls g_system;

}  // namespace

// Visible, so that the dynamic linker binds the library's calls to it.
extern "C" ACFG_TEST_INTERPOSE int system(const char *command) {
  g_system.commands.emplace_back(command != nullptr ? command : "(null)");
  if (g_system.scripted_status) return *g_system.scripted_status;
  std::string run = command;
  if (!g_system.rewrite_from.empty())
    for (std::size_t at; (at = run.find(g_system.rewrite_from)) != std::string::npos;)
      run.replace(at, g_system.rewrite_from.size(), g_system.rewrite_to);
  using SystemFn = int (*)(const char *);
  static const auto real_system = acfg_test::next_definition<SystemFn>("system");
  return real_system(run.c_str());
}

namespace {

using acfg_test::file_exists;
using acfg_test::read_file;
using acfg_test::TempDir;
using acfg_test::write_file;

const std::string kQel = ACFG_QEL_PATH;
const std::string kEmptyCfg = ACFG_EMPTY_CFG_PATH;

std::string quoted(const std::string &plain_path) {
  return "'" + plain_path + "'";
}

// A heap list of file nodes, as the generator dispatch hands them over: the library
// frees every node, so the test keeps no pointer to them after the call.
class NodeList {
 public:
  void add(const std::string &path, bool valid = true) {
    auto *node = static_cast<acfg_cfg_file_node *>(std::calloc(1, sizeof(acfg_cfg_file_node)));
    ASSERT_NE(node, nullptr);
    node->valid = valid ? 1 : 0;
    std::strncpy(node->path, path.c_str(), sizeof node->path - 1);
    *tail_ = node;
    tail_ = &node->next;
  }
  acfg_cfg_file_node *release() {
    acfg_cfg_file_node *head = head_;
    head_ = nullptr;
    tail_ = &head_;
    return head;
  }

 private:
  acfg_cfg_file_node *head_ = nullptr;
  acfg_cfg_file_node **tail_ = &head_;
};

class CaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    g_system = SystemCalls{};
    unsetenv(ACFG_VDC_ID_ENV);
    ASSERT_EQ(sysm_dir_set(SYSM_DIR_STARTUP, dir.path().c_str()), 0);
    write_file(dir / "system.cfg", "hostname sw1\n");
  }
  void TearDown() override {
    unsetenv(ACFG_VDC_ID_ENV);
    sysm_dir_set(SYSM_DIR_STARTUP, SYSM_STARTUP_DIR_DEFAULT);
  }

  TempDir dir;
};

// ---- acfg_cat_file ---------------------------------------------------------------

TEST_F(CaptureTest, CatWithoutListCopiesTheFirstFileAlone) {
  write_file(dir / "first", "line 1\n");
  acfg_test::DiagCapture diag;
  EXPECT_EQ(acfg_cat_file((dir / "out").c_str(), (dir / "first").c_str(), nullptr, 1), 0u);
  const std::string printed = diag.out();

  const std::string command = "cat -- " + quoted(dir / "first") + " > " + quoted(dir / "out");
  EXPECT_EQ(g_system.commands, std::vector<std::string>{command});
  EXPECT_EQ(printed, "Executing command: " + command + "\nSystem returned with status 0\n");
  EXPECT_EQ(read_file(dir / "out"), "line 1\n");
}

TEST_F(CaptureTest, CatSkipsUnflaggedNodes) {
  write_file(dir / "first", "F\n");
  write_file(dir / "a", "A\n");
  write_file(dir / "b", "B\n");
  write_file(dir / "c", "C\n");
  NodeList list;
  list.add(dir / "a");
  list.add(dir / "b", false);
  list.add(dir / "c");
  EXPECT_EQ(acfg_cat_file((dir / "out").c_str(), (dir / "first").c_str(), list.release(), 0), 0u);

  ASSERT_EQ(g_system.commands.size(), 1u);
  EXPECT_EQ(g_system.commands[0], "cat -- " + quoted(dir / "first") + " " + quoted(dir / "a") +
                                      " " + quoted(dir / "c") + " > " + quoted(dir / "out"));
  EXPECT_EQ(read_file(dir / "out"), "F\nA\nC\n");
}

// Paths reach cat as they are, whatever the shell would otherwise make of them.
TEST_F(CaptureTest, CatPassesEveryPathAsOneLiteralWord) {
  const std::string odd_first = dir / "it's a file";
  const std::string odd_listed = dir / "$(touch pwned); `touch pwned` *";
  const std::string odd_out = dir / "out 'quoted' \\ \"x\"";
  write_file(odd_first, "one\n");
  write_file(odd_listed, "two\n");
  NodeList list;
  list.add(odd_listed);
  EXPECT_EQ(acfg_cat_file(odd_out.c_str(), odd_first.c_str(), list.release(), 0), 0u);

  ASSERT_EQ(g_system.commands.size(), 1u);
  EXPECT_EQ(g_system.commands[0], "cat -- '" + dir.path() + "/it'\\''s a file' '" + odd_listed +
                                      "' > '" + dir.path() + "/out '\\''quoted'\\'' \\ \"x\"'");
  EXPECT_EQ(read_file(odd_out), "one\ntwo\n");
  EXPECT_FALSE(file_exists(dir / "pwned"));
  EXPECT_FALSE(file_exists("pwned"));
}

// At most 31 listed files join the first one; unflagged nodes do not count.
TEST_F(CaptureTest, CatJoinsAtMostThirtyOneListedFiles) {
  struct Case {
    int flagged;
    bool with_unflagged;  // an unflagged node before every flagged one
    int joined;
    bool message;
  };
  const Case cases[] = {
      {31, false, 31, false},
      {31, true, 31, false},
      {32, false, 31, true},
      {40, true, 31, true},
  };
  g_system.scripted_status = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.flagged << " flagged, unflagged " << c.with_unflagged);
    g_system.commands.clear();
    NodeList list;
    std::string expected = "cat -- '/cfg/first'";
    for (int i = 0; i < c.flagged; ++i) {
      if (c.with_unflagged) list.add("/cfg/skipped", false);
      const std::string path = "/cfg/f" + std::to_string(i);
      list.add(path);
      if (i < c.joined) expected += " '" + path + "'";
    }
    expected += " > '/cfg/out'";

    acfg_test::DiagCapture diag;
    EXPECT_EQ(acfg_cat_file("/cfg/out", "/cfg/first", list.release(), 0), 0u);
    EXPECT_EQ(diag.out(), c.message ? "Too many Startup config files\n" : "");
    EXPECT_EQ(g_system.commands, std::vector<std::string>{expected});
  }
}

// "cat -- '<first>' > '/o'" is 16 characters around the first path: 8175 fill the buffer.
TEST_F(CaptureTest, CatRunsNothingThatDoesNotFitTheCommandBuffer) {
  g_system.scripted_status = 0;
  const std::string fits(ACFG_CMDLINE_MAX - 16, 'p');
  EXPECT_EQ(acfg_cat_file("/o", fits.c_str(), nullptr, 0), 0u);
  ASSERT_EQ(g_system.commands.size(), 1u);
  EXPECT_EQ(g_system.commands[0].size(), static_cast<std::size_t>(ACFG_CMDLINE_MAX));

  g_system.commands.clear();
  const std::string too_long = fits + "p";
  NodeList list;
  list.add("/cfg/a");
  acfg_test::DiagCapture diag;
  EXPECT_EQ(acfg_cat_file("/o", too_long.c_str(), list.release(), 1), 0u);
  EXPECT_EQ(diag.out(), "Command line too long for its buffer, not executed\n");
  EXPECT_TRUE(g_system.commands.empty());
}

TEST_F(CaptureTest, CatWithNullPathRunsNothingAndStillFreesTheList) {
  NodeList list;
  list.add("/cfg/a");
  EXPECT_EQ(acfg_cat_file(nullptr, "/cfg/first", list.release(), 0), 0u);
  EXPECT_TRUE(g_system.commands.empty());
}

// ---- acfg_startup_cfg_get_vdcall -----------------------------------------------------

TEST_F(CaptureTest, VdcAllRunsTheShellAndReturnsZeroWhateverItDid) {
  g_system.scripted_status = 256;
  acfg_test::DiagCapture diag;
  EXPECT_EQ(acfg_startup_cfg_get_vdcall((dir / "out").c_str(), 1), 0u);
  const std::string printed = diag.out();
  const std::string command =
      quoted(kQel) + " -c 'show  startup-config vdc-all' > " + quoted(dir / "out");
  EXPECT_EQ(g_system.commands, std::vector<std::string>{command});
  EXPECT_EQ(printed, "command executed is " + command + "\nSystem returned with status 256\n");
}

// ---- acfg_startup_cfg_get ---------------------------------------------------------

std::string startup_command(int vdc, const std::string &out) {
  return quoted(kQel) + " -i " + std::to_string(vdc) + " -c 'show  startup-config' -q 2056 > " +
         quoted(out);
}

TEST_F(CaptureTest, StartupCapturePassesTheProcessVdc) {
  struct Case {
    const char *env;  // null: unset
    int vdc;
  };
  const Case cases[] = {{nullptr, 1}, {"3", 3}, {"12", 12}};
  g_system.scripted_status = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.env != nullptr ? c.env : "unset");
    g_system.commands.clear();
    if (c.env != nullptr)
      setenv(ACFG_VDC_ID_ENV, c.env, 1);
    else
      unsetenv(ACFG_VDC_ID_ENV);
    EXPECT_EQ(acfg_startup_cfg_get(nullptr, "/cfg/out", 0), 0u);
    EXPECT_EQ(g_system.commands, std::vector<std::string>{startup_command(c.vdc, "/cfg/out")});
  }
}

// Only a shell that ran and exited with status 0 is a success.
TEST_F(CaptureTest, StartupCaptureJudgesTheShellStatus) {
  struct Case {
    int status;
    uint32_t expected;
  };
  const Case cases[] = {
      {0, 0},
      {1 << 8, ACFG_E_SHELL},    // exited with 1
      {127 << 8, ACFG_E_SHELL},  // the shell found no program to run
      {-1, ACFG_E_SHELL},        // no shell could be started
      {SIGKILL, ACFG_E_SHELL},   // killed by a signal
      {SIGINT, ACFG_E_SHELL},
      {SIGSEGV | 0x80, ACFG_E_SHELL},  // killed, core dumped
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    g_system.scripted_status = c.status;
    acfg_test::DiagCapture diag;
    EXPECT_EQ(acfg_startup_cfg_get(nullptr, "/cfg/out", 1), c.expected);
    EXPECT_EQ(diag.out(), "command executed is " + startup_command(1, "/cfg/out") +
                              "\nSystem returned with status " + std::to_string(c.status) + "\n");
  }
}

TEST_F(CaptureTest, StartupCaptureRunsNothingWithoutSavedConfiguration) {
  g_system.scripted_status = 0;
  ASSERT_EQ(std::remove((dir / "system.cfg").c_str()), 0);
  EXPECT_EQ(acfg_startup_cfg_get(nullptr, "/cfg/out", 0), ACFG_E_NO_SAVED_CFG);

  ASSERT_EQ(sysm_dir_set(SYSM_DIR_STARTUP, nullptr), 0);
  EXPECT_EQ(acfg_startup_cfg_get(nullptr, "/cfg/out", 0), 0u);  // no startup directory

  EXPECT_EQ(acfg_startup_cfg_get(nullptr, nullptr, 0), ACFG_E_INVALID);
  EXPECT_TRUE(g_system.commands.empty());
}

TEST_F(CaptureTest, StartupCaptureRefusesACommandThatDoesNotFit) {
  g_system.scripted_status = 0;
  const std::string out(ACFG_CMDLINE_MAX, 'o');
  EXPECT_EQ(acfg_startup_cfg_get(nullptr, out.c_str(), 0), ACFG_E_TOO_LONG);
  // A startup directory whose saved configuration's path would not fit is not looked at.
  ASSERT_EQ(sysm_dir_set(SYSM_DIR_STARTUP, std::string(SYSM_DIR_MAX - 1, 'd').c_str()), 0);
  EXPECT_EQ(acfg_startup_cfg_get(nullptr, "/cfg/out", 0), ACFG_E_TOO_LONG);
  EXPECT_TRUE(g_system.commands.empty());
}

// ---- acfg_is_ascii_cfg_file_empty ---------------------------------------------------

// diff runs for real, with the reference file swapped for a copy of the test's own.
TEST_F(CaptureTest, EmptyConfigurationIsTheReferenceFileByContents) {
  const std::string reference = dir / "reference";
  write_file(reference, "version 1\n!\n");
  g_system.rewrite_from = quoted(kEmptyCfg);
  g_system.rewrite_to = quoted(reference);
  write_file(dir / "same", "version 1\n!\n");
  write_file(dir / "other", "version 1\nhostname x\n!\n");

  struct Case {
    const char *name;
    int expected;
  };
  const Case cases[] = {{"same", 1}, {"other", 0}, {"missing", 0}, {"it's same", 1}};
  write_file(dir / "it's same", "version 1\n!\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_system.commands.clear();
    EXPECT_EQ(acfg_is_ascii_cfg_file_empty((dir / c.name).c_str()), c.expected);
    ASSERT_EQ(g_system.commands.size(), 1u);
  }
  EXPECT_EQ(g_system.commands[0], "diff -- " + quoted(kEmptyCfg) + " '" + dir.path() +
                                      "/it'\\''s same' > /dev/null 2>&1");
}

TEST_F(CaptureTest, EmptyConfigurationCheckRefusesACommandThatDoesNotFit) {
  g_system.scripted_status = 0;
  // "diff -- '<reference>' '<path>' > /dev/null 2>&1" around the two paths.
  const std::size_t fixed = std::strlen("diff -- '' '' > /dev/null 2>&1") + kEmptyCfg.size();
  const std::string fits(ACFG_DIFF_CMDLINE_MAX - fixed, 'p');
  EXPECT_EQ(acfg_is_ascii_cfg_file_empty(fits.c_str()), 1);
  EXPECT_EQ(acfg_is_ascii_cfg_file_empty((fits + "p").c_str()), 0);
  EXPECT_EQ(acfg_is_ascii_cfg_file_empty(nullptr), 0);
  ASSERT_EQ(g_system.commands.size(), 1u);
  EXPECT_EQ(g_system.commands[0].size(), static_cast<std::size_t>(ACFG_DIFF_CMDLINE_MAX));
}

}  // namespace

namespace {

// The family's argument rule: a null path never reaches a command line; the operations
// that always return 0 then run nothing, the others refuse it; getters read null as empty.
TEST_F(CaptureTest, NullPathsAndRecordsFollowTheFamilyRule) {
  g_system.scripted_status = 0;
  NodeList list;
  list.add("/cfg/a");
  struct Case {
    const char *call;
    int64_t got;
    int64_t expected;
  };
  const std::string middle_null = acfg_uri_complete("a", nullptr, ".cfg");
  const Case cases[] = {
      {"cat, no output", acfg_cat_file(nullptr, "/cfg/first", list.release(), 1), 0},
      {"cat, no first file", acfg_cat_file("/cfg/out", nullptr, nullptr, 1), 0},
      {"vdc-all, no output", acfg_startup_cfg_get_vdcall(nullptr, 1), 0},
      {"startup, no output", acfg_startup_cfg_get(nullptr, nullptr, 1), ACFG_E_INVALID},
      {"empty check, no path", acfg_is_ascii_cfg_file_empty(nullptr), 0},
      {"satellite uri, no directory", acfg_get_zeb_config_uri(1, nullptr) == nullptr, 1},
      {"satellite, no source", acfg_parse_zeb_config(1, nullptr, "/cfg", 0), ACFG_E_INVALID},
      {"satellite, no directory", acfg_parse_zeb_config(1, "/cfg/x", nullptr, 0), ACFG_E_INVALID},
      {"all satellites, no source", acfg_parse_all_zeb_config(nullptr, "/cfg", 0), ACFG_E_INVALID},
      {"all satellites, no directory", acfg_parse_all_zeb_config("/cfg/x", nullptr, 0),
       ACFG_E_INVALID},
      {"command line, no msg", acfg_cmdline_get(nullptr) != nullptr, 1},
      {"uri prefix, no msg", acfg_startup_cfg_uri_prefix_get(nullptr) != nullptr, 1},
      {"debug uri prefix, no msg", acfg_startup_debug_cfg_uri_prefix_get(nullptr) != nullptr, 1},
      {"boot uri prefix, no msg", acfg_startup_boot_cfg_uri_prefix_get(nullptr) != nullptr, 1},
      {"pinfo uri prefix, no pinfo", acfg_pinfo_startup_cfg_uri_prefix_get(nullptr) != nullptr, 1},
      {"uri, null middle", middle_null == "a/.cfg", 1},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.expected) << c.call;
  EXPECT_TRUE(g_system.commands.empty());
}

}  // namespace
