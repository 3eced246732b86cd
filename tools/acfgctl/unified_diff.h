// Lines compared as diff -u compares them: the shortest edit script between two lists of
// lines (Myers' algorithm), and the unified diff that shows a comparison, hunk by hunk
// with three lines of context. Every line that a diff prints is written here.
#ifndef ACFGCTL_UNIFIED_DIFF_H
#define ACFGCTL_UNIFIED_DIFF_H

#include <cstddef>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace acfgctl {

// The lines of text, each without its newline; a final line without one counts as well.
std::vector<std::string_view> lines_of(std::string_view text);

enum class Edit { keep, remove, add };

// A shortest edit script that turns a into b: one Edit per line of the result, keep and
// remove taking the next line of a, keep and add the next line of b. Past some thousands
// of differences between two long lists, the rest between their common start and end is
// removed and added whole, so that time and memory stay bounded: still a script that
// turns a into b, if not the shortest.
std::vector<Edit> edit_script(std::span<const std::string_view> a,
                              std::span<const std::string_view> b);

// One line of a comparison as a unified diff shows it: kept lines once for both sides.
struct DiffLine {
  Edit edit;
  std::string_view text;
  std::size_t origin;  // the caller's mark, handed back to name the hunks
};

// Names a hunk after its lines ("interface Ethernet1/2 (service 2001)"); empty for none.
using HunkHeading = std::function<std::string(std::span<const DiffLine> hunk)>;

// How a diff looks on a terminal: in colour, as git colours its diffs (the file lines bold,
// the hunks' ranges cyan, removed lines red, added ones green), and with the bytes that
// came from elsewhere (the lines, the hunks' headings, the names) escaped as
// escape_controls() does, so that only the colours reach the terminal as controls.
struct DiffLook {
  bool colour = false;
  bool escape = false;
};

// Writes "--- A_NAME", "+++ B_NAME" and lines as the hunks of a unified diff, each
// "@@ -START,COUNT +START,COUNT @@ HEADING" with up to `context` unchanged lines around
// its changes, then its lines marked " ", "-" or "+"; hunks whose changes are within
// twice the context of each other are one. Writes nothing when no line changes.
void write_unified(std::ostream &out, const std::string &a_name, const std::string &b_name,
                   std::span<const DiffLine> lines, const HunkHeading &heading,
                   const DiffLook &look = {}, std::size_t context = 3);

}  // namespace acfgctl

#endif
