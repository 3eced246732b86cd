// The commands an operator types, each run on the arguments it was given. Each returns
// its exit code, or throws Failure with the code and the reason.
#ifndef ACFGCTL_COMMANDS_H
#define ACFGCTL_COMMANDS_H

#include "arguments.h"
#include "failure.h"

namespace acfgctl {

// The configuration of the services named, printed as text, JSON or DOT.
Exit show_run(const Arguments &a);

// The answers as they arrived, each service's chunk stream in the order asked, or one
// service's body; a partial capture (--partial) starts with the record of every service
// asked. What was written is said on standard output, or for a capture to standard
// output on standard error.
Exit capture(const Arguments &a);

// A capture, printed as show-run prints the live configuration.
Exit decode(const Arguments &a);

// Two captures, or a capture (before) and the live configuration (after). A service
// missing from a partial capture is left out of both sides, so that it shows as neither
// removed nor added, and the comparison is not whole.
Exit diff(const Arguments &a);

// The services named (by default every one of the show tables and the transport domain),
// asked now, each listed with what became of it; the exit code says whether all that
// count answered, as for show-run.
Exit services(const Arguments &a);

}  // namespace acfgctl

#endif
