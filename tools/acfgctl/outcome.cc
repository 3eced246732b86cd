/*
 * Judges a finished round of questions: is_missing decides for one service, and exit_of and
 * missing_saps apply it to all, so the exit code and the reported SAPs agree.
 */
#include "outcome.h"

#include <algorithm>

namespace acfgctl {

const char *state_name(ServiceState state) {
  switch (state) {
    case ServiceState::answered:
      return "answered";
    case ServiceState::absent:
      return "absent";
    case ServiceState::timed_out:
      return "timed_out";
    // Leaves the switch so that a value outside the enum also gets "failed".
    case ServiceState::failed:
      break;
  }
  return "failed";
}

bool is_missing(const Outcome &outcome, bool from_lists) {
  return outcome.state != ServiceState::answered &&
         !(from_lists && outcome.state == ServiceState::absent);
}

Exit exit_of(const Asking &asking) {
  const auto &o = asking.outcomes;
  // An empty list counts as none answered. So do listed services that are all absent, though none
  // is missing.
  if (std::none_of(o.begin(), o.end(),
                   [](const Outcome &x) { return x.state == ServiceState::answered; }))
    return Exit::none_answered;
  return std::any_of(o.begin(), o.end(),
                     [&](const Outcome &x) { return is_missing(x, asking.from_lists); })
             ? Exit::partial
             : Exit::ok;
}

std::vector<uint32_t> missing_saps(const Asking &asking) {
  std::vector<uint32_t> saps;
  for (const Outcome &outcome : asking.outcomes)
    if (is_missing(outcome, asking.from_lists)) saps.push_back(outcome.sap);
  return saps;
}

}  // namespace acfgctl
