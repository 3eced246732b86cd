// How acfgctl answers a command line it cannot take: every message in the one form of
// acfgctl's others, "acfgctl: WHAT", with a pointer to the help of the command concerned.
#ifndef ACFGCTL_USAGE_H
#define ACFGCTL_USAGE_H

#include <CLI/CLI.hpp>

namespace acfgctl {

// Reports what app.parse() threw and returns the exit code: help and the version print
// to standard output and give 0; everything else is a usage error on standard error, in
// acfgctl's words rather than CLI11's. A missing or unknown command is named, with the
// commands there are.
int report_usage(CLI::App &app, const CLI::ParseError &error);

}  // namespace acfgctl

#endif
