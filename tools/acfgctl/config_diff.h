// Two configurations compared section by section, as an operator compares the switch
// before and after a change.
#ifndef ACFGCTL_CONFIG_DIFF_H
#define ACFGCTL_CONFIG_DIFF_H

#include <ostream>
#include <string>

#include "configuration.h"

namespace acfgctl {

// Writes how b differs from a; returns whether it does (nothing is written when not).
// Sections are matched by their heading, the nth section of an element's own lines with
// some heading to the nth with that heading on the other side. After a header
// "--- A_NAME" and "+++ B_NAME", in the order of b with the sections only in a where a had
// them (before the sections only in b between the same neighbours): a section only in a,
// all its lines marked "-"; one only in b, marked "+"; a
// section on both sides whose lines differ, its heading marked " " and then its body's
// lines as unified diff hunks ("@@ -START,COUNT +START,COUNT @@", counted in body lines).
bool print_diff(std::ostream &out, const Configuration &a, const Configuration &b,
                const std::string &a_name, const std::string &b_name);

}  // namespace acfgctl

#endif
