// Bash completion for acfgctl, written from its own command table, so that the commands
// and options completed are always those the parser takes.
#ifndef ACFGCTL_COMPLETION_H
#define ACFGCTL_COMPLETION_H

#include <CLI/CLI.hpp>
#include <string>

namespace acfgctl {

// A bash script that completes app's commands (those shown in its help) and their
// options; after an option that takes a value it offers file names when the option's type
// name is "FILE" and nothing otherwise, as it does for a command's FILE positionals.
std::string bash_completion(const CLI::App &app);

// Adds the hidden command "completion SHELL", which is to print that script; the shell
// named lands in `shell`.
CLI::App *add_completion_command(CLI::App &app, std::string &shell);

}  // namespace acfgctl

#endif
