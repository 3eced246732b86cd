/*
 * Compiles a filter's expression, turning the library's regex_error into a usage failure; optimize
 * trades slower compiling for faster matching.
 */
#include "pattern.h"

#include "failure.h"

namespace acfgctl {

std::regex pattern_of(const std::string &text, const std::string &option) {
  try {
    return std::regex(text, std::regex::extended | std::regex::optimize);
  } catch (const std::regex_error &error) {
    throw Failure(Exit::usage,
                  option + ": \"" + text + "\" is not a regular expression (" + error.what() + ")");
  }
}

}  // namespace acfgctl
