// --section REGEX: only the sections an operator asks for, each whole, as the section
// filter of show-running-config output gives them.
#ifndef ACFGCTL_SECTION_FILTER_H
#define ACFGCTL_SECTION_FILTER_H

#include <regex>

#include "configuration.h"

namespace acfgctl {

// The sections whose heading the pattern matches anywhere in it, with their whole bodies,
// in their order. Keyed sections and an element's own lines alike are sections; lines
// before an element's first heading have none, and never match.
Configuration select_sections(Configuration configuration, const std::regex &pattern);

}  // namespace acfgctl

#endif
