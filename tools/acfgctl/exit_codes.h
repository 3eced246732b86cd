// The exit-code table of failure.h as the operator reads it: the list that closes each
// command's --help, and the manual page's EXIT STATUS.
#ifndef ACFGCTL_EXIT_CODES_H
#define ACFGCTL_EXIT_CODES_H

#include <span>
#include <string>

#include "failure.h"

namespace acfgctl {

// Which commands exit with a code.
enum class ExitScope { every_command, all_but_diff, diff_only };

struct ExitCode {
  Exit exit;
  const char *name;
  ExitScope scope;
  const char *text;
};

// Every row of ACFGCTL_EXIT_MAP, in its order.
std::span<const ExitCode> exit_codes();

// The codes that diff, or any other command, exits with: "Exit codes:", then one line
// each, "  5  a truncated or malformed ...".
std::string exit_codes_help(bool of_diff);

// The manual page's list of every code: a tagged paragraph each, ".TP", ".B 0", then the
// code's texts as one sentence ("Success; for diff, the configurations print the same.").
std::string exit_codes_manual();

}  // namespace acfgctl

#endif
