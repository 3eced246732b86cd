#include "output.h"

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "escape.h"
#include "failure.h"

namespace acfgctl {
namespace {

constexpr const char *default_pager = "less -FRX";
constexpr int exit_not_found = 127;  // the shell's status for a command it cannot run

// Rows that text fills on a terminal of `columns` columns: each line at least one, long
// lines wrapped, tabs to the next multiple of 8, a UTF-8 sequence one column.
std::size_t rows_of(std::string_view text, std::size_t columns) {
  std::size_t rows = 0, column = 0;
  bool in_sequence = false;  // a colour, "ESC [ ... m", takes no column
  for (char c : text) {
    if (in_sequence || c == '\033') {
      in_sequence = c != 'm';
      continue;
    }
    if (c == '\n') {
      rows += column == 0 ? 1 : (column + columns - 1) / columns;
      column = 0;
    } else if (c == '\t') {
      column = (column / 8 + 1) * 8;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return rows + (column + columns - 1) / columns;
}

bool longer_than_screen(std::string_view text) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    size.ws_row = 24, size.ws_col = 80;
  // One row stays for the shell's prompt.
  return rows_of(text, size.ws_col) >= size.ws_row;
}

// Signals that the terminal sends to the whole foreground group are the pager's to act on
// while it runs; a pager that is quit early closes the pipe, which is no failure.
class PagerSignals {
 public:
  PagerSignals() {
    for (int i = 0; i < 3; ++i) saved_[i] = std::signal(kinds_[i], SIG_IGN);
  }
  ~PagerSignals() {
    for (int i = 0; i < 3; ++i) std::signal(kinds_[i], saved_[i]);
  }
  PagerSignals(const PagerSignals &) = delete;
  PagerSignals &operator=(const PagerSignals &) = delete;

 private:
  static constexpr int kinds_[3] = {SIGINT, SIGQUIT, SIGPIPE};
  void (*saved_[3])(int);
};

// Runs the pager with text on its standard input; false when it could not be run.
bool page(std::string_view text) {
  const char *chosen = std::getenv("PAGER");
  const std::string command = chosen != nullptr && *chosen != '\0' ? chosen : default_pager;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  PagerSignals signals;
  pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return false;
  }
  if (pid == 0) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    dup2(pipe_fds[0], STDIN_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
    _exit(exit_not_found);
  }
  close(pipe_fds[0]);
  write_all(pipe_fds[1], text);  // a pager quit early stops reading: that is the operator's
  close(pipe_fds[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == exit_not_found) {
    std::cerr << "acfgctl: note: the pager \"" << command
              << "\" could not be run; printing directly\n";
    return false;
  }
  return true;
}

}  // namespace

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool escapes_controls(const OutputOptions &options) {
  return !options.raw && isatty(STDOUT_FILENO);
}

bool in_colour(std::string_view when) {
  if (when != "auto") return when == "always";
  const char *no_colour = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) && (no_colour == nullptr || *no_colour == '\0');
}

void deliver(std::string_view text, const OutputOptions &options) {
  std::string shown;
  if (escapes_controls(options)) {
    if (!options.escaped) {
      shown = escape_controls(text);
      text = shown;
    }
    if (options.pager && longer_than_screen(text) && page(text)) return;
  }
  std::cout.flush();
  if (!write_all(STDOUT_FILENO, text)) throw Failure(Exit::file, "cannot write the output");
}

void note(const std::string &text) {
  std::cerr << "acfgctl: " << text << '\n';
}

std::string counted(uint64_t n, const char *what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace acfgctl
