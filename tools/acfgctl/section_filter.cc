/*
 * Compiles an extended regular expression, turning a syntax error into a usage failure, and keeps
 * the sections whose heading it matches.
 */
#include "section_filter.h"

#include <algorithm>

#include "failure.h"

namespace acfgctl {

std::regex section_pattern(const std::string &text) {
  try {
    return std::regex(text, std::regex::extended | std::regex::optimize);
  } catch (const std::regex_error &error) {
    throw Failure(Exit::usage,
                  "--section: \"" + text + "\" is not a regular expression (" + error.what() + ")");
  }
}

Configuration select_sections(Configuration configuration, const std::regex &pattern) {
  // Sections without a heading are dropped whatever the pattern. The search is unanchored, so
  // "Ethernet1/1" also keeps "Ethernet1/10".
  std::erase_if(configuration.sections, [&](const Section &section) {
    return !section.heading || !std::regex_search(*section.heading, pattern);
  });
  return configuration;
}

}  // namespace acfgctl
