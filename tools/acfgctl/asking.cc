/*
 * Asks a set of services through one endpoint and sorts what came back: missing services are noted
 * at once, those merely not running are collected into one note, and the exit code sums it all up.
 * The replies keep their decoded responses until responses_of() or answers_of() moves them out, so
 * anything that needs a response from the replies must read it before that.
 */
#include "asking.h"

#include <unistd.h>
#include <set>
#include <string>

#include "output.h"
#include "progress.h"

namespace acfgctl {

Asked ask_services(std::span<const uint32_t> saps, const Filters &filters,
                   const AskOptions &options) {
  Endpoint endpoint(options.reply_sap);
  // One service that came from the lists is not alone: its failure is judged by exit_of() like
  // that of many.
  const bool alone = saps.size() == 1 && !options.from_lists;
  ProgressLine progress(STDERR_FILENO);
  ProgressReport report;
  if (!alone && !options.quiet && isatty(STDERR_FILENO))
    report = [&](const Progress &p) { progress.show(p); };
  Asked asked;
  asked.replies = gather(endpoint, saps, filters, options.gathering, report);
  // Must come before the notes below, which go to standard error like the progress line.
  progress.clear();

  asked.asking.from_lists = options.from_lists;
  std::string not_running;
  std::set<std::string> noted;  // a reason that names no service is said once, not per SAP
  for (const Reply &reply : asked.replies) {
    Outcome &outcome = asked.asking.outcomes.emplace_back(Outcome{reply.sap, reply.state, ""});
    if (reply.state == Reply::State::answered) continue;
    // Relies on every reply that is not answered holding a failure.
    outcome.reason = reply.failure->what();
    if (alone) asked.exit = reply.failure->exit;
    if (is_missing(outcome, options.from_lists)) {
      if (noted.insert(outcome.reason).second) note(outcome.reason);
    } else
      not_running += " " + std::to_string(reply.sap);
  }
  // Returns before exit_of() can replace the failure's own code, and without a summary.
  if (alone) return asked;
  if (!options.quiet && !options.listing) {
    if (!not_running.empty()) note("note: not running" + where_looked() + ":" + not_running);
    asked.closing.push_back(summary(asked.replies));
  }
  asked.exit = exit_of(asked.asking);
  if (asked.exit == Exit::none_answered) asked.closing.push_back("none of the services answered");
  return asked;
}

// Replies without a decoded response are skipped, so an index here need not match one in replies.
// Call it once per set: a moved response leaves its optional set, and a second call would return
// emptied ones.
std::vector<Response> responses_of(std::vector<Reply> &replies) {
  std::vector<Response> responses;
  for (Reply &reply : replies)
    if (reply.response) responses.push_back(std::move(*reply.response));
  return responses;
}

Answers answers_of(Asked &asked) {
  return {responses_of(asked.replies), std::move(asked.asking)};
}

}  // namespace acfgctl
