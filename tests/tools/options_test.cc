// acfgctl's options as its users read them: every command's --help and the installed
// manual page say of each option what acfgctl's one table says, and the table holds no
// option that no command takes.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "options.h"
#include "tools/acfgctl_fixture.h"

namespace {

using acfgctl::long_name;
using acfgctl::OptionRow;

const char *const commands[] = {"show-run", "capture", "decode", "diff", "services"};

// The long names of the options that a --help lists, but its own.
std::set<std::string> options_in(const std::string &help) {
  std::set<std::string> names;
  const std::regex option_line(R"(\n  (?:-\w,)?(--[a-z-]+))");
  for (std::sregex_iterator it(help.begin(), help.end(), option_line), end; it != end; ++it)
    if ((*it)[1] != "--help") names.insert((*it)[1]);
  return names;
}

// "\fB\-j\fR, \fB\-\-jobs\fR \fIN\fR", as the manual tags the option of a row.
std::string tag_of(const OptionRow &row) {
  std::string tag;
  for (std::string_view names = row.names; !names.empty();) {
    std::size_t comma = names.find(',');
    std::string name;
    for (char c : names.substr(0, comma)) name += c == '-' ? std::string("\\-") : std::string(1, c);
    tag += (tag.empty() ? "\\fB" : ", \\fB") + name + "\\fR";
    names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
  }
  return row.value.empty() ? tag : tag + " \\fI" + std::string(row.value) + "\\fR";
}

using Options = Acfgctl;

TEST_F(Options, EveryHelpGivesEachOptionItsNamesValueAndTextFromTheTable) {
  std::set<std::string> taken;
  for (const char *command : commands) {
    SCOPED_TRACE(command);
    Outcome help = run(std::string(command) + " --help");
    ASSERT_EQ(help.exit, 0) << help.err;
    for (const std::string &name : options_in(help.out)) {
      SCOPED_TRACE(name);
      const OptionRow &row = acfgctl::option_row(name);
      const std::string names = std::string(row.names) + (row.value.empty() ? "" : " ");
      EXPECT_NE(help.out.find("\n  " + names + std::string(row.value)), std::string::npos);
      EXPECT_NE(help.out.find(std::string(row.help) + "\n"), std::string::npos);
      taken.insert(name);
    }
  }
  for (const OptionRow &row : acfgctl::option_rows())
    EXPECT_TRUE(taken.contains(std::string(long_name(row)))) << row.names << " is taken by none";
}

// Each option once under OPTIONS, in its section, whose heading names the commands that
// take its options.
TEST_F(Options, TheInstalledManualPageListsEachOptionOnceUnderItsSection) {
  const std::string page = unzipped(installed_manual);
  const std::size_t start = page.find("\n.SH OPTIONS\n");
  ASSERT_NE(start, std::string::npos);
  const std::string options = page.substr(start, page.find("\n.SH ", start + 1) - start);
  std::map<std::string, std::set<std::string>> takers;  // by section
  for (const char *command : commands)
    for (const std::string &name : options_in(run(std::string(command) + " --help").out))
      takers[std::string(acfgctl::option_row(name).section)].insert(command);
  for (const OptionRow &row : acfgctl::option_rows()) {
    SCOPED_TRACE(row.names);
    const std::string entry = ".TP\n" + tag_of(row) + "\n" + std::string(row.manual) + "\n";
    const std::size_t at = options.find(entry);
    ASSERT_NE(at, std::string::npos) << tag_of(row);
    EXPECT_EQ(options.find(entry, at + 1), std::string::npos) << "listed twice";
    const std::size_t heading = options.rfind("\n.SS ", at);
    ASSERT_NE(heading, std::string::npos);
    const std::string line =
        options.substr(heading + 5, options.find('\n', heading + 1) - heading - 5);
    std::string expected;
    for (const char *command : commands)
      if (takers[std::string(row.section)].contains(command))
        expected += (expected.empty() ? "" : ", ") + std::string(command);
    EXPECT_EQ(line, std::string(row.section) + " (" + expected + ")");
  }
}

}  // namespace
