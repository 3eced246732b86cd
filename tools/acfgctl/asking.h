// The configuration of the services an operator names: asked together, their failures
// reported, and an exit code that says whether the configuration is whole.
#ifndef ACFGCTL_ASKING_H
#define ACFGCTL_ASKING_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "failure.h"
#include "gather.h"
#include "model.h"
#include "outcome.h"
#include "request.h"

namespace acfgctl {

struct AskOptions {
  GatherOptions gathering;
  std::optional<uint32_t> reply_sap;
  bool from_lists = false;  // the services come from the show tables and the transport
                            // domain, not from the operator
  bool quiet = false;       // no progress line, summary, nor note of services not running
  bool listing = false;     // the caller lists every service's state: no summary, and no
                            // note of services not running
};

struct Asked {
  std::vector<Reply> replies;  // one per service asked, in the order asked
  Asking asking;               // what became of each
  Exit exit = Exit::ok;
  std::vector<std::string> closing;  // lines that close standard error, after the output
};

// Asks the services. A service named alone that fails makes exit its failure's code. Of
// several, each that is missing (outcome.h) is reported on standard error at once, one of
// the lists that is not running only noted; exit is exit_of() of them all. Without quiet,
// a progress line shows on a terminal, and a summary is among the closing lines.
Asked ask_services(std::span<const uint32_t> saps, const Filters &filters,
                   const AskOptions &options);

// The decoded answers, moved out of the replies, in the order asked.
std::vector<Response> responses_of(std::vector<Reply> &replies);

// The configuration asked: the decoded answers and what became of every service, moved
// out of asked.
Answers answers_of(Asked &asked);

}  // namespace acfgctl

#endif
