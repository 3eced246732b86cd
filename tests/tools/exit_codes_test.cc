// acfgctl's exit codes as its users read them: every command's --help and the installed
// manual page list exactly the codes of acfgctl's one table, each with its text, and the
// page is made from its template with nothing left unfilled.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "failure.h"
#include "manual.h"
#include "tools/acfgctl_fixture.h"

namespace {

using acfgctl::ExitCode;
using acfgctl::ExitScope;

// The codes that a --help lists, each with its text: its lines "  N  TEXT" after
// "Exit codes:".
std::map<int, std::string> listed_in_help(const std::string &help) {
  std::map<int, std::string> listed;
  const std::size_t start = help.find("Exit codes:\n");
  EXPECT_NE(start, std::string::npos) << help;
  if (start == std::string::npos) return listed;
  const std::regex line(R"(\n  (\d+) +([^\n]*))");
  const std::string rest = help.substr(start);
  for (std::sregex_iterator it(rest.begin(), rest.end(), line), end; it != end; ++it)
    listed[std::stoi((*it)[1])] = (*it)[2];
  return listed;
}

// The installed page's EXIT STATUS, as paragraphs by code: ".TP", ".B N", then the text.
std::map<int, std::string> listed_in_manual(const std::string &page) {
  std::map<int, std::string> listed;
  const std::size_t start = page.find("\n.SH EXIT STATUS\n");
  EXPECT_NE(start, std::string::npos);
  if (start == std::string::npos) return listed;
  const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
  const std::regex paragraph(R"(\n\.TP\n\.B (\d+)\n([^.][^\n]*))");
  for (std::sregex_iterator it(section.begin(), section.end(), paragraph), end; it != end; ++it)
    listed[std::stoi((*it)[1])] = (*it)[2];
  return listed;
}

using ExitCodes = Acfgctl;

TEST_F(ExitCodes, EveryHelpListsTheCodesOfItsCommandFromTheTable) {
  for (const char *command : {"", "show-run", "capture", "decode", "diff", "services"}) {
    SCOPED_TRACE(command);
    const bool is_diff = std::string(command) == "diff";
    Outcome help = run(std::string(command) + " --help");
    ASSERT_EQ(help.exit, 0) << help.err;
    std::map<int, std::string> expected;
    for (const ExitCode &row : acfgctl::exit_codes())
      if (row.scope != (is_diff ? ExitScope::all_but_diff : ExitScope::diff_only))
        expected[static_cast<int>(row.exit)] = row.text;
    EXPECT_EQ(listed_in_help(help.out), expected);
  }
}

TEST_F(ExitCodes, TheInstalledManualPageListsEveryCodeWithItsTexts) {
  const std::string page = unzipped(installed_manual);
  ASSERT_FALSE(page.empty());
  EXPECT_FALSE(std::regex_search(page, std::regex("(^|\n)@"))) << "a section left unfilled";
  const std::map<int, std::string> listed = listed_in_manual(page);
  std::set<int> codes;
  for (const ExitCode &row : acfgctl::exit_codes()) {
    const int code = static_cast<int>(row.exit);
    codes.insert(code);
    ASSERT_TRUE(listed.contains(code)) << code;
    std::string paragraph = listed.at(code);  // a sentence: its first letter capitalised
    paragraph[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(paragraph[0])));
    EXPECT_NE(paragraph.find(row.text), std::string::npos) << listed.at(code);
    if (row.scope == ExitScope::diff_only) {
      EXPECT_NE(paragraph.find("for diff, " + std::string(row.text)), std::string::npos);
    }
  }
  EXPECT_EQ(listed.size(), codes.size());
}

TEST(Manual, FillsItsSectionsAndRefusesAnUnknownOne) {
  const std::string page =
      acfgctl::manual_page(".TH T 1\n.SH EXIT STATUS\n@exit-status@\nend\n", {});
  EXPECT_TRUE(page.starts_with(".TH T 1\n.SH EXIT STATUS\n.TP\n.B 0\nSuccess")) << page;
  EXPECT_TRUE(page.ends_with(".\nend\n")) << page;
  EXPECT_EQ(acfgctl::roff_text(".a\\b\n'c d.e"), "\\&.a\\eb\n\\&'c d.e");
  try {
    acfgctl::manual_page("@options@\n", {});
    ADD_FAILURE() << "an unknown section was filled";
  } catch (const acfgctl::Failure &failure) {
    EXPECT_EQ(failure.exit, acfgctl::Exit::internal);
    EXPECT_STREQ(failure.what(), "the manual page's template names no section \"options\"");
  }
}

}  // namespace
