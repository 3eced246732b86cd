/*
 * Gathers the services' replies in one call, sorts them into decoded, undecoded and failed, and
 * derives the exit code from that split. Failures and the note of services not running go to
 * standard error at once, while the closing lines travel back in Asked for the caller to write
 * after its output.
 */
#include "asking.h"

#include <unistd.h>
#include <iostream>
#include <string>

#include "progress.h"

namespace acfgctl {
namespace {

void note(const std::string &text) {
  std::cerr << "acfgctl: " << text << '\n';
}

}  // namespace

Asked ask_services(std::span<const uint32_t> saps, const Filters &filters,
                   const AskOptions &options) {
  Endpoint endpoint(options.reply_sap);
  bool alone = saps.size() == 1 && !options.from_table;
  ProgressLine progress(std::cerr);
  ProgressReport report;
  // Left empty, report stands for no progress display, as when standard error is redirected.
  if (!alone && !options.quiet && isatty(STDERR_FILENO))
    report = [&](const Progress &p) { progress.show(p); };
  std::vector<Reply> replies = gather(endpoint, saps, filters, options.gathering, report);
  progress.clear();
  const std::string counts = summary(replies);  // before the answers move out

  Asked asked;
  std::string not_running;
  bool failed = false;
  for (Reply &reply : replies) {
    if (reply.state == Reply::State::answered) {
      if (reply.response)
        asked.responses.push_back(std::move(*reply.response));
      else
        asked.undecoded.push_back(std::move(reply));
      continue;
    }
    if (alone) throw *reply.failure;
    // Such a service does not set failed, so two answers and one absent service still exit ok.
    if (reply.state == Reply::State::absent && options.from_table) {
      not_running += " " + std::to_string(reply.sap);
      continue;
    }
    note(reply.failure->what());
    failed = true;
  }
  if (!options.quiet && !alone) {
    if (!not_running.empty()) note("note: not running" + where_looked() + ":" + not_running);
    asked.closing.push_back(counts);
  }
  // Tested before failed, so that three failures out of three give none_answered, not partial.
  if (asked.responses.empty() && asked.undecoded.empty() && !alone) {
    asked.closing.push_back("none of the services answered");
    asked.exit = Exit::none_answered;
  } else if (failed) {
    asked.exit = Exit::partial;
  }
  return asked;
}

}  // namespace acfgctl
