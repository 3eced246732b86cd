// The shell words of the startup capture: every path reaches /bin/sh as exactly the word
// given, whatever it holds, and the shell runs nothing that a path spells.
//
// The program defines system() itself, so that the library's command lines land here.
// A probe run puts shell functions named cat and diff in front of the command line, which
// write each argument they get, NUL-terminated, to the file "argv": the test reads back
// the words the shell formed. A real run hands the command line to the C library as it
// stands. Both run in a directory of the test's own, where a path that the shell executed
// by mistake would leave the file "pwned".
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "acfg/startup.h"
#include "startup/temp_dir.h"

namespace {

std::string g_probe;  // shell text put in front of each command line; empty: a real run

}  // namespace

extern "C" __attribute__((visibility("default"))) int system(const char *command) {
  using SystemFn = int (*)(const char *);
  static const auto real_system = reinterpret_cast<SystemFn>(dlsym(RTLD_NEXT, "system"));
  return real_system((g_probe + command).c_str());
}

namespace acfg_test {
namespace {

using Words = std::vector<std::string>;

constexpr const char *kProbe =
    "cat() { for a do printf '%s\\0' \"$a\"; done >> argv; }; "
    "diff() { for a do printf '%s\\0' \"$a\"; done >> argv; }; ";

// File names that mean something to the shell. None holds a slash, so each can also name
// a file of the test directory.
const Words kHostileNames = {
    "plain",
    "with space",
    "tab\tand  two spaces",
    "single'quote",
    "'",
    "''",
    "a'$(touch pwned)'b",
    "double\"quote",
    "back\\slash",
    "trailing\\",
    "$(touch pwned)",
    "`touch pwned`",
    "$HOME",
    "${HOME:-x}",
    "; touch pwned",
    "| touch pwned",
    "&& touch pwned",
    "> pwned",
    "< argv",
    "new\nline",
    "\n",
    "-n",
    "--help",
    "-",
    "*",
    "?",
    "[ab]",
    "~",
    "#comment",
    "!",
    "\xff\xfe\xc3\xa9 bytes \x01\x1b",
};

class ShellWordTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous_dir_, sizeof previous_dir_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override {
    g_probe.clear();
    EXPECT_EQ(chdir(previous_dir_), 0);
  }

  // The words the probe's functions received, in order.
  Words probed_words() const {
    const std::string all = read_file(dir_ / "argv");
    Words words;
    for (size_t at = 0, end; (end = all.find('\0', at)) != std::string::npos; at = end + 1)
      words.push_back(all.substr(at, end - at));
    return words;
  }

  std::set<std::string> dir_entries() const {
    std::set<std::string> names;
    DIR *dir = opendir(dir_.path().c_str());
    while (const dirent *entry = dir != nullptr ? readdir(dir) : nullptr)
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.insert(entry->d_name);
    if (dir != nullptr) closedir(dir);
    return names;
  }

  TempDir dir_;
  char previous_dir_[4096];
};

// A heap list, as the generator dispatch hands it over; the library frees every node.
acfg_cfg_file_node *file_list(const Words &paths) {
  acfg_cfg_file_node *head = nullptr;
  for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
    auto *node = static_cast<acfg_cfg_file_node *>(std::calloc(1, sizeof(acfg_cfg_file_node)));
    node->valid = 1;
    std::snprintf(node->path, sizeof node->path, "%s", path->c_str());
    node->next = head;
    head = node;
  }
  return head;
}

TEST_F(ShellWordTest, JoinPassesEveryPathAsExactlyOneWord) {
  g_probe = kProbe;
  Words listed(kHostileNames.begin() + 1, kHostileNames.end());
  listed.push_back("");  // an empty path is a word too
  acfg_cat_file("out $(touch pwned)", kHostileNames[0].c_str(), file_list(listed), 0);

  Words expected{"--", kHostileNames[0]};
  expected.insert(expected.end(), listed.begin(), listed.end());
  EXPECT_EQ(probed_words(), expected);
  EXPECT_EQ(dir_entries(), (std::set<std::string>{"argv", "out $(touch pwned)"}));
}

TEST_F(ShellWordTest, EmptinessCheckPassesThePathAsExactlyOneWord) {
  g_probe = kProbe;
  for (const std::string &name : kHostileNames) {
    std::remove((dir_ / "argv").c_str());
    acfg_is_ascii_cfg_file_empty(name.c_str());
    EXPECT_EQ(probed_words().back(), name);
  }
  EXPECT_EQ(dir_entries(), std::set<std::string>{"argv"});
}

// Real files under the hostile names, joined by the real cat into an output file whose
// name is hostile too: the output holds exactly their contents, and no other file appears.
TEST_F(ShellWordTest, JoinOfHostilelyNamedFilesCopiesExactlyTheirContents) {
  std::string joined;
  Words paths;
  for (const std::string &name : kHostileNames) {
    const std::string contents = "contents of [" + name + "]\n";
    write_file(dir_ / name, contents);
    joined += contents;
    paths.push_back(dir_ / name);
  }
  const std::string out_name = "out '$(touch pwned)'\n`touch pwned`";
  acfg_cat_file((dir_ / out_name).c_str(), paths[0].c_str(),
                file_list(Words(paths.begin() + 1, paths.end())), 0);

  EXPECT_EQ(read_file(dir_ / out_name), joined);
  std::set<std::string> expected(kHostileNames.begin(), kHostileNames.end());
  expected.insert(out_name);
  EXPECT_EQ(dir_entries(), expected);
}

// Relative names that look like options reach the real cat as files, not as options.
TEST_F(ShellWordTest, RelativePathsThatLookLikeOptionsAreFiles) {
  const Words names = {"-n", "--help", "-A"};
  std::string joined;
  for (const std::string &name : names) {
    write_file(dir_ / name, "[" + name + "]\n");
    joined += "[" + name + "]\n";
  }
  acfg_cat_file("out", names[0].c_str(), file_list(Words(names.begin() + 1, names.end())), 0);
  EXPECT_EQ(read_file(dir_ / "out"), joined);
}

TEST_F(ShellWordTest, CaptureOutputGoesToExactlyTheFileNamed) {
  for (const std::string &name : kHostileNames) {
    acfg_startup_cfg_get_vdcall((dir_ / ("vdcall " + name)).c_str(), 0);
    EXPECT_TRUE(file_exists(dir_ / ("vdcall " + name))) << name;
  }
  EXPECT_EQ(dir_entries().size(), kHostileNames.size());
  EXPECT_EQ(dir_entries().count("pwned"), 0u);
}

}  // namespace
}  // namespace acfg_test
