// Where acfgctl's printed output goes. Redirected to a file or a pipe it is written byte
// for byte, so that it round-trips exactly; on a terminal, control bytes from services are
// shown escaped and output longer than the screen goes through a pager.
#ifndef ACFGCTL_OUTPUT_H
#define ACFGCTL_OUTPUT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace acfgctl {

struct OutputOptions {
  bool raw = false;   // --raw: bytes as they are, and no pager, on a terminal too
  bool pager = true;  // --no-pager clears it
  // The text escaped the bytes from services already, and its own controls (colours) are
  // meant for the terminal.
  bool escaped = false;
};

// Whether what goes to standard output has its control bytes escaped: on a terminal,
// unless options.raw.
bool escapes_controls(const OutputOptions &options);

// The values of --color, and whether output is in colour: always, never, or (auto) when
// standard output is a terminal and NO_COLOR is unset or empty.
inline constexpr std::string_view colour_choices[] = {"auto", "always", "never"};
bool in_colour(std::string_view when);

// Writes text to standard output. When escapes_controls(options) and the text is not
// escaped already, control bytes are escaped (escape_controls); on a terminal, with
// options.pager, text that
// takes more rows than the terminal has is handed to $PAGER (run by /bin/sh), or to
// "less -FRX" when PAGER is unset or empty. A pager that cannot be run leaves the text to
// be written directly, with a note on standard error. Throws Failure(Exit::file) when
// standard output cannot be written; a pager that the operator quits early is no failure.
void deliver(std::string_view text, const OutputOptions &options);

// One line of acfgctl's own on standard error: "acfgctl: " and text.
void note(const std::string &text);

// Writes all of text to fd, as a signal handler may; false with errno set when a write
// fails.
bool write_all(int fd, std::string_view text);

// "1 service", "3 services": the count and the word, plural unless it is one.
std::string counted(uint64_t n, const char *what);

}  // namespace acfgctl

#endif
