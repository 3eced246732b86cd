#include "progress.h"

#include <sys/ioctl.h>
#include <string_view>

#include "output.h"

namespace acfgctl {
namespace {

constexpr std::string_view wipe = "\r\033[K";  // to the start of the row, and erase it
constexpr std::size_t default_columns = 80;
// The terminal of the line that shows, for the signal that wipes it.
int shown_fd = -1;

// A terminal that cannot take the line loses only the line.
void wipe_shown() {
  write_all(shown_fd, wipe);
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
  if (!wiped_on_ending_) {
    shown_fd = fd_;
    wiped_on_ending_.emplace(wipe_shown);
  }
  write_all(fd_, "\r" + text(progress, columns_of(fd_)) + "\033[K");
}

void ProgressLine::clear() {
  if (!wiped_on_ending_) return;
  write_all(fd_, wipe);
  wiped_on_ending_.reset();
}

}  // namespace acfgctl
