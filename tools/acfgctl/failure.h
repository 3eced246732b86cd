// How acfgctl fails: one exception type carrying the exit code that a script can act on
// and the message that a person can act on. main() turns it into both.
#ifndef ACFGCTL_FAILURE_H
#define ACFGCTL_FAILURE_H

#include <stdexcept>
#include <string>

namespace acfgctl {

// Exit codes, documented in --help and in the manual page.
enum class Exit : int {
  ok = 0,
  internal = 1,       // an unexpected failure of acfgctl itself
  differ = 1,         // diff: the configurations differ (its own failures: diff_trouble)
  usage = 2,          // bad arguments
  no_service = 3,     // nothing listens at the service's SAP
  timeout = 4,        // no complete answer within the time allowed
  bad_stream = 5,     // a truncated or malformed answer or capture
  file = 6,           // a file cannot be read or written
  transport = 7,      // the message transport failed otherwise
  status = 8,         // a service answered with a non-zero status
  none_answered = 9,  // of several services asked, none answered
  partial = 10,       // of several services asked, some failed; the others' answers count
  diff_trouble = 11,  // diff: an unexpected failure of acfgctl itself
};

struct Failure : std::runtime_error {
  Failure(Exit code, const std::string &message) : std::runtime_error(message), exit(code) {}
  Exit exit;
};

}  // namespace acfgctl

#endif
