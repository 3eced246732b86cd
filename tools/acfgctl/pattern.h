// Regular expressions as an operator gives them to the filters: extended, as grep -E
// takes them.
#ifndef ACFGCTL_PATTERN_H
#define ACFGCTL_PATTERN_H

#include <regex>
#include <string>

namespace acfgctl {

// Throws Failure(Exit::usage) naming the option when text is not a regular expression.
std::regex pattern_of(const std::string &text, const std::string &option);

}  // namespace acfgctl

#endif
