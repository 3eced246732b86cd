// Bash completion for acfgctl, written from its own command table and option table, so
// that the commands, options and values completed are always those the parser takes.
#ifndef ACFGCTL_COMPLETION_H
#define ACFGCTL_COMPLETION_H

#include <CLI/CLI.hpp>
#include <string>

namespace acfgctl {

// A bash script that completes app's commands (those shown in its help) and their
// options; after an option that takes a value, what its row of the option table says it
// completes: file names (quoted as bash quotes them, blanks and all), the SAPs bound in
// the transport domain (asked of acfgctl itself as the operator types, each item of a
// comma-separated list), the features of the show tables or the configuration types;
// and file names for a command's FILE positionals.
std::string bash_completion(const CLI::App &app);

// The SAPs bound in the transport domain now, but acfgctl's own, one a line: what the
// script offers after --sap.
std::string bound_sap_words();

// Adds the hidden command "completion WHAT": WHAT bash prints that script, saps the
// bound SAPs. What was named lands in `what`.
CLI::App *add_completion_command(CLI::App &app, std::string &what);

}  // namespace acfgctl

#endif
