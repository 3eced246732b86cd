// What became of each service asked: from a gather as it happens, or from the record of a
// partial capture. --json, `services`, the capture record and the exit code all read it.
#ifndef ACFGCTL_OUTCOME_H
#define ACFGCTL_OUTCOME_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "failure.h"
#include "model.h"

namespace acfgctl {

enum class ServiceState { answered, absent, timed_out, failed };

// "answered", "absent", "timed_out" or "failed", as JSON and the capture record name them.
const char *state_name(ServiceState state);

struct Outcome {
  uint32_t sap = 0;
  ServiceState state = ServiceState::failed;
  std::string reason;  // why it did not answer, as the message said it; empty if it did
  bool operator==(const Outcome &) const = default;
};

// The services asked, in the order asked: from the show tables and the transport domain
// (--all, --feature), where one that is not running is no failure, or named by the
// operator, who expects each to answer.
struct Asking {
  std::vector<Outcome> outcomes;
  bool from_lists = false;
};

// A configuration's answers, and what became of every service asked for it.
struct Answers {
  std::vector<Response> responses;  // of the services that answered, in the order asked
  Asking asking;
};

// Whether the service counts as missing from the configuration: it did not answer, and
// it is not a service of the lists that is simply not running.
bool is_missing(const Outcome &outcome, bool from_lists);

// The SAPs of the services missing (is_missing), in the order asked.
std::vector<uint32_t> missing_saps(const Asking &asking);

// The exit code of several services asked: none_answered when none answered, partial
// when some are missing, else ok.
Exit exit_of(const Asking &asking);

}  // namespace acfgctl

#endif
