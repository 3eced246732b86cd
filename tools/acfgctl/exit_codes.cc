/*
 * Builds one constant table from the rows of ACFGCTL_EXIT_MAP and makes two texts from it: the
 * list of --help, one line a row, and the manual's list, one paragraph a code. The manual's
 * grouping needs rows of equal code to be neighbours, which the compile-time order check ensures.
 */
#include "exit_codes.h"

#include <cctype>
#include <cstdio>

#include "manual.h"

namespace acfgctl {
namespace {

constexpr ExitCode rows[] = {
#define ACFGCTL_EXIT_ROW(name, code, commands, text) {Exit::name, #name, ExitScope::commands, text},
    ACFGCTL_EXIT_MAP(ACFGCTL_EXIT_ROW)
#undef ACFGCTL_EXIT_ROW
};

constexpr int code_of(const ExitCode &row) {
  return static_cast<int>(row.exit);
}

// The manual gives each code one paragraph, made from its rows side by side.
constexpr bool in_code_order() {
  for (std::size_t i = 1; i < std::size(rows); ++i)
    if (code_of(rows[i - 1]) > code_of(rows[i])) return false;
  return true;
}
static_assert(in_code_order(), "ACFGCTL_EXIT_MAP lists the codes in ascending order");

}  // namespace

std::span<const ExitCode> exit_codes() {
  return rows;
}

std::string exit_codes_help(bool of_diff) {
  const ExitScope other = of_diff ? ExitScope::all_but_diff : ExitScope::diff_only;
  std::string help = "Exit codes:\n";
  for (const ExitCode &row : rows) {
    // Skips the rows of the other audience: for code 1, diff shows "the configurations differ" and
    // the rest "an unexpected failure of acfgctl itself".
    if (row.scope == other) continue;
    char line[160];
    std::snprintf(line, sizeof line, "  %-2d %s\n", code_of(row), row.text);
    help += line;
  }
  return help;
}

std::string exit_codes_manual() {
  std::string page;
  for (std::size_t i = 0; i < std::size(rows);) {
    const int code = code_of(rows[i]);
    std::string sentence;
    // Advances the outer loop's own index, so the two rows of code 0 give one paragraph.
    for (; i < std::size(rows) && code_of(rows[i]) == code; ++i)
      sentence += std::string(sentence.empty() ? "" : "; ") +
                  (rows[i].scope == ExitScope::diff_only ? "for diff, " : "") + rows[i].text;
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    page += ".TP\n.B " + std::to_string(code) + "\n" + roff_text(sentence) + ".\n";
  }
  return page;
}

}  // namespace acfgctl
