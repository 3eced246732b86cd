// Two configurations compared as a replay of them would differ, as an operator compares
// the switch before and after a change.
#ifndef ACFGCTL_CONFIG_DIFF_H
#define ACFGCTL_CONFIG_DIFF_H

#include <ostream>
#include <string>

#include "configuration.h"
#include "unified_diff.h"

namespace acfgctl {

// Writes how the text of b differs from that of a, as a unified diff of the two texts as
// they print, and returns whether they do: nothing is written, and false returned, only
// when both print the same.
//
// The sections are paired first, so that the hunks follow what changed rather than which
// lines happen to repeat: a keyed section by its heading; a section of an element's own
// lines by its heading and the service that sent it, the nth such section of a service to
// its nth on the other side, and those left by their heading alone. Paired sections keep
// their order where they can (the longest run of pairs in order on both sides); a section
// that moved shows as removed where it was and added where it is, since its place is part
// of what a replay does. A paired
// section's body is compared line by line, so that lines that change order show too; a
// section without a partner shows whole. Each hunk's heading names the section of its
// first change and the services whose lines change in it:
// "@@ -12,4 +12,5 @@ interface Ethernet1/2 (service 2001)". It looks as `look` says.
bool print_diff(std::ostream &out, const Configuration &a, const Configuration &b,
                const std::string &a_name, const std::string &b_name, const DiffLook &look = {});

}  // namespace acfgctl

#endif
