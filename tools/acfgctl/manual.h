// acfgctl's manual page, made from its own tables: the page's prose is a template in which
// each line "@NAME@" stands for a section that acfgctl writes, so that what the page says
// of the exit codes is what the code does. The build runs `acfgctl manual TEMPLATE`.
#ifndef ACFGCTL_MANUAL_H
#define ACFGCTL_MANUAL_H

#include <string>
#include <string_view>

namespace acfgctl {

// text as roff prose: backslashes escaped, and a line that would start with a control
// character ("." or "'") made plain text.
std::string roff_text(std::string_view text);

// The page: template with every line "@NAME@" replaced by the section NAME. The sections:
//   exit-status  every exit code, as exit_codes_manual() writes them
// Throws Failure(Exit::internal) naming a line "@NAME@" of an unknown section.
std::string manual_page(std::string_view page_template);

}  // namespace acfgctl

#endif
