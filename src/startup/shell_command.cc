// Shell command lines: building with literal words, running, judging the status.
#include "startup/shell_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "trace/diag.h"
#include "trace/trace.h"

namespace acfg {

ShellCommand::ShellCommand(std::span<char> buffer) : buffer_(buffer) {
  // An empty buffer has no room even for the terminator, so the command starts as not fitting and
  // append() never touches it.
  if (buffer_.empty())
    fits_ = false;
  else
    buffer_[0] = '\0';
}

void ShellCommand::append(char c) {
  if (!fits_) return;
  // One place stays reserved for the terminator: a 4-byte buffer takes 3 characters, and the
  // fourth finds 3 + 1 >= 4. Later characters are then dropped too, so calls can be chained and
  // fits() asked once at the end.
  if (length_ + 1 >= buffer_.size()) {
    fits_ = false;
    return;
  }
  buffer_[length_++] = c;
  buffer_[length_] = '\0';
}

ShellCommand &ShellCommand::text(std::string_view fixed) {
  for (const char c : fixed) append(c);
  return *this;
}

// For example, it's becomes 'it'\''s', and an empty value still yields one word, ''.
ShellCommand &ShellCommand::word(std::string_view value) {
  append('\'');
  for (const char c : value) {
    if (c == '\'')
      text("'\\''");
    else
      append(c);
  }
  append('\'');
  return *this;
}

ShellCommand &ShellCommand::number(long value) {
  char digits[24];
  const int length = std::snprintf(digits, sizeof digits, "%ld", value);
  return text(std::string_view(digits, static_cast<std::size_t>(length)));
}

std::optional<int> run_shell_command(const ShellCommand &command, const char *announce,
                                     bool verbose) {
  if (!command.fits()) {
    acfg_trace("ACFG: command line longer than its buffer, not executed");
    if (verbose) acfg::diag_out("Command line too long for its buffer, not executed\n");
    return std::nullopt;
  }
  if (verbose) acfg::diag_out("%s%s\n", announce, command.c_str());
  const int status = std::system(command.c_str());
  if (verbose) acfg::diag_out("System returned with status %d\n", status);
  return status;
}

bool shell_exited_cleanly(int status) {
  // -1 is system()'s own failure, not a wait status, so it is ruled out before the macros decode
  // it. A shell ended by a signal fails WIFEXITED.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace acfg
