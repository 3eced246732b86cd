// Lines compared as diff -u compares them: the shortest edit script (Myers' algorithm)
// between two lists of lines, shown as hunks with three lines of context.
#ifndef ACFGCTL_UNIFIED_DIFF_H
#define ACFGCTL_UNIFIED_DIFF_H

#include <string>
#include <string_view>
#include <vector>

namespace acfgctl {

// The lines of text, each without its newline; a final line without one counts as well.
std::vector<std::string_view> lines_of(std::string_view text);

// The hunks that turn a into b, each "@@ -START,COUNT +START,COUNT @@" and its lines
// marked " " (in both), "-" (only in a) or "+" (only in b), every line ending in a
// newline. Empty when a and b are equal.
std::string unified_hunks(const std::vector<std::string_view> &a,
                          const std::vector<std::string_view> &b, std::size_t context = 3);

}  // namespace acfgctl

#endif
