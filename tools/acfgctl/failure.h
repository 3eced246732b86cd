// How acfgctl fails: one exception type carrying the exit code that a script can act on
// and the message that a person can act on. main() turns it into both.
#ifndef ACFGCTL_FAILURE_H
#define ACFGCTL_FAILURE_H

#include <new>
#include <stdexcept>
#include <string>

namespace acfgctl {

// The exit codes, one row each: X(name, code, commands, text). The constants below, the
// lists of --help and the manual page's EXIT STATUS are all made from these rows
// (exit_codes.h), so that none of them can say something the code does not do. commands
// tells which commands exit with the code: every_command, all_but_diff or diff_only.
#define ACFGCTL_EXIT_MAP(X)                                                           \
  X(ok, 0, all_but_diff, "success")                                                   \
  X(equal, 0, diff_only, "the configurations print the same")                         \
  X(internal, 1, all_but_diff, "an unexpected failure of acfgctl itself")             \
  X(differ, 1, diff_only, "the configurations differ")                                \
  X(usage, 2, every_command, "bad arguments")                                         \
  X(no_service, 3, every_command, "no service listens at the SAP given")              \
  X(timeout, 4, every_command, "timeout: no complete answer within the time allowed") \
  X(bad_stream, 5, every_command,                                                     \
    "a truncated or malformed answer or capture (the message names the byte)")        \
  X(file, 6, every_command, "a file cannot be read or written")                       \
  X(transport, 7, every_command, "the message transport failed otherwise")            \
  X(status, 8, every_command,                                                         \
    "a service answered with a non-zero status (its configuration is still printed)") \
  X(none_answered, 9, every_command, "of several services asked, none answered")      \
  X(partial, 10, every_command,                                                       \
    "of several services asked, some failed (the others' configuration is printed)")  \
  X(diff_trouble, 11, diff_only, "an unexpected failure of acfgctl itself")           \
  X(no_match, 12, every_command,                                                      \
    "the filters (--section, --begin, --include, --exclude) matched no line")

enum class Exit : int {
#define ACFGCTL_EXIT_CONSTANT(name, code, commands, text) name = code,
  ACFGCTL_EXIT_MAP(ACFGCTL_EXIT_CONSTANT)
#undef ACFGCTL_EXIT_CONSTANT
};

struct Failure : std::runtime_error {
  Failure(Exit code, const std::string &message) : std::runtime_error(message), exit(code) {}
  Exit exit;
};

// What a person is told of a failure that acfgctl never expects (Exit::internal): "out
// of memory" for a refused allocation, else the exception's own text.
inline std::string unexpected(const std::exception &error) {
  return dynamic_cast<const std::bad_alloc *>(&error) != nullptr ? "out of memory" : error.what();
}

}  // namespace acfgctl

#endif
