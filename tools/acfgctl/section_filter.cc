/*
 * Erases from its own by-value copy each section that has no heading or whose heading the pattern
 * does not match.
 */
#include "section_filter.h"

#include <algorithm>

namespace acfgctl {

Configuration select_sections(Configuration configuration, const std::regex &pattern) {
  std::erase_if(configuration.sections, [&](const Section &section) {
    return !section.heading || !std::regex_search(*section.heading, pattern);
  });
  return configuration;
}

}  // namespace acfgctl
