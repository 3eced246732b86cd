// acfgctl's manual page, made from its own tables: the page's prose is a template in which
// each line "@NAME@" stands for a section that acfgctl writes, so that what the page says
// of the exit codes and the options is what the code does. The build runs
// `acfgctl manual TEMPLATE`.
#ifndef ACFGCTL_MANUAL_H
#define ACFGCTL_MANUAL_H

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace acfgctl {

// text as roff prose: backslashes escaped, and a line that would start with a control
// character ("." or "'") made plain text.
std::string roff_text(std::string_view text);

// What the page says of acfgctl's commands: those an operator types, in their order, and
// the long names of the options each takes, from the parser itself.
struct CommandTable {
  std::vector<std::string> commands;
  std::map<std::string, std::set<std::string>> options_of;  // by command
};

// The page: template with every line "@NAME@" replaced by the section NAME. The sections:
//   exit-status      every exit code, as exit_codes_manual() writes them
//   options SECTION  ".SS SECTION (the commands that take them)", then each option of the
//                    table's SECTION that some command takes, tagged with its names and
//                    value name, with its manual paragraph
// Throws Failure(Exit::internal) naming a line "@NAME@" of an unknown section.
std::string manual_page(std::string_view page_template, const CommandTable &commands);

}  // namespace acfgctl

#endif
