// Where acfgctl's printed output goes. Redirected to a file or a pipe it is written byte
// for byte, so that it round-trips exactly; on a terminal, control bytes from services are
// shown escaped and output longer than the screen goes through a pager.
#ifndef ACFGCTL_OUTPUT_H
#define ACFGCTL_OUTPUT_H

#include <string_view>

namespace acfgctl {

struct OutputOptions {
  bool raw = false;   // --raw: bytes as they are, and no pager, on a terminal too
  bool pager = true;  // --no-pager clears it
};

// Writes text to standard output. When standard output is a terminal and options.raw is
// not set, control bytes are escaped (escape_controls) and, with options.pager, text that
// takes more rows than the terminal has is handed to $PAGER (run by /bin/sh), or to
// "less -FRX" when PAGER is unset or empty. A pager that cannot be run leaves the text to
// be written directly, with a note on standard error. Throws Failure(Exit::file) when
// standard output cannot be written; a pager that the operator quits early is no failure.
void deliver(std::string_view text, const OutputOptions &options);

}  // namespace acfgctl

#endif
