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
#include "request.h"

namespace acfgctl {

struct AskOptions {
  GatherOptions gathering;
  std::optional<uint32_t> reply_sap;
  bool from_table = false;  // the services come from the show tables, not the operator
  bool quiet = false;       // no progress line, summary, nor note of services not running
};

struct Asked {
  std::vector<Response> responses;  // of the services that answered, in the order asked
  std::vector<Reply> undecoded;     // the same, when gathering without decoding
  Exit exit = Exit::ok;
  std::vector<std::string> closing;  // lines that close standard error, after the output
};

// Asks the services. One service named alone fails the whole: its Failure is thrown.
// Of several, each failure is reported on standard error and the others still count; a
// service of the show tables that is not running is no failure, only noted. Without
// quiet, a progress line shows on a terminal, and a summary is among the closing lines.
// exit is none_answered when no service answered, partial when some failed, else ok.
Asked ask_services(std::span<const uint32_t> saps, const Filters &filters,
                   const AskOptions &options);

}  // namespace acfgctl

#endif
