#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <csignal>
#include <string_view>

namespace acfgctl {
namespace {

constexpr std::string_view wipe = "\r\033[K";  // to the start of the row, and erase it
constexpr std::size_t default_columns = 80;
constexpr int interrupts[] = {SIGINT, SIGTERM};

// What the signal handler needs, set only while a line shows.
int shown_fd = -1;
volatile sig_atomic_t shown = 0;
struct sigaction saved[std::size(interrupts)];

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;  // a terminal that cannot take the line loses only the line
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Wipes the line, and lets the signal do what it did before: by default, end acfgctl.
void wipe_and_raise(int signo) {
  if (shown) write_all(shown_fd, wipe);
  for (std::size_t i = 0; i < std::size(interrupts); ++i)
    if (interrupts[i] == signo) sigaction(signo, &saved[i], nullptr);
  raise(signo);
}

std::size_t columns_of(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return default_columns;
  return size.ws_col;
}

}  // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd) {}

ProgressLine::~ProgressLine() {
  clear();
}

std::string ProgressLine::text(const Progress &progress, std::size_t columns) {
  const std::size_t room = columns > 1 ? columns - 1 : 0;
  std::string line = "acfgctl: " + std::to_string(progress.finished) + "/" +
                     std::to_string(progress.asked) + " done";
  if (line.size() > room) return line.substr(0, room);
  const std::vector<uint32_t> &awaited = progress.awaited;
  // As many of the awaited services as fit, and the count of the others.
  for (std::size_t named = awaited.size(); !awaited.empty(); --named) {
    std::string with = line + "; awaiting";
    for (std::size_t i = 0; i < named; ++i) with += " " + std::to_string(awaited[i]);
    if (named < awaited.size()) with += " +" + std::to_string(awaited.size() - named);
    if (with.size() <= room) {
      line = std::move(with);
      break;
    }
    if (named == 0) break;
  }
  std::string counts = "; " + std::to_string(progress.answered) + " answered, " +
                       std::to_string(progress.bytes) + " bytes";
  return line.size() + counts.size() <= room ? line + counts : line;
}

void ProgressLine::show(const Progress &progress) {
  if (!shown) {
    shown_fd = fd_;
    struct sigaction action {};
    action.sa_handler = wipe_and_raise;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(interrupts); ++i)
      sigaction(interrupts[i], &action, &saved[i]);
  }
  std::string line = "\r" + text(progress, columns_of(fd_)) + "\033[K";
  shown = 1;
  write_all(fd_, line);
}

void ProgressLine::clear() {
  if (!shown) return;
  write_all(fd_, wipe);
  shown = 0;
  for (std::size_t i = 0; i < std::size(interrupts); ++i)
    sigaction(interrupts[i], &saved[i], nullptr);
}

}  // namespace acfgctl
