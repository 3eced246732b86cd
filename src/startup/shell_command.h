// Command lines for the system shell, built in a fixed buffer.
//
// Every outside text (a path) goes in through word(), which makes it one literal shell
// word: it is put between single quotes, and each single quote in it is written as '\''
// (close the quotes, an escaped quote, open them again). Inside single quotes the shell
// interprets nothing, so no path can split the command or run anything of its own.
//
// A command that does not fit its buffer is marked as not fitting and must not be run:
// a cut command line can mean something else altogether.
#ifndef ACFG_SRC_STARTUP_SHELL_COMMAND_H
#define ACFG_SRC_STARTUP_SHELL_COMMAND_H

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace acfg {

class ShellCommand {
 public:
  // The command is built in buffer; it holds at most buffer.size() - 1 characters.
  explicit ShellCommand(std::span<char> buffer);

  // Appends text as it stands: fixed parts of the command that the library writes.
  ShellCommand &text(std::string_view fixed);
  // Appends value quoted as one literal word.
  ShellCommand &word(std::string_view value);
  // Appends a decimal number.
  ShellCommand &number(long value);

  bool fits() const { return fits_; }
  // The command line so far, always terminated; meaningful only when it fits.
  const char *c_str() const { return buffer_.data(); }

 private:
  void append(char c);

  std::span<char> buffer_;
  std::size_t length_ = 0;
  bool fits_ = true;
};

// Runs command through system() and returns what system() returned. When verbose, it
// prints announce and the command line on one line before, and "System returned with
// status %d" after. A command that does not fit is not run: the result is then empty, and
// the refusal is traced and, when verbose, printed.
std::optional<int> run_shell_command(const ShellCommand &command, const char *announce,
                                     bool verbose);

// True when a status of system() says that the shell ran and exited with status 0.
bool shell_exited_cleanly(int status);

}  // namespace acfg

#endif
