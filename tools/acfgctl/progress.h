// A progress line for an operator who waits on many services: rewritten in place on
// standard error while they answer, one row however narrow the terminal, naming the
// services still awaited, and wiped before anything else is printed there, also when the
// operator interrupts acfgctl. Only a terminal gets it; redirected output stays free of it.
#ifndef ACFGCTL_PROGRESS_H
#define ACFGCTL_PROGRESS_H

#include <cstddef>
#include <optional>
#include <string>

#include "ending_signals.h"
#include "gather.h"

namespace acfgctl {

// One at a time: while it shows, a signal that ends acfgctl (ending_signals.h) wipes it.
class ProgressLine {
 public:
  // Writes to the terminal at fd, whose width it reads each time it shows.
  explicit ProgressLine(int fd);
  ~ProgressLine();
  ProgressLine(const ProgressLine &) = delete;
  ProgressLine &operator=(const ProgressLine &) = delete;

  void show(const Progress &progress);
  void clear();

  // "acfgctl: 12/31 done; awaiting 76 167 175; 3 answered, 1245184 bytes", cut to fewer
  // than `columns` characters so that the terminal never wraps it, the least telling part
  // first: the counts of answers and bytes, then the awaited services that do not fit,
  // which are counted instead ("awaiting 76 +2"), then the end of the rest.
  static std::string text(const Progress &progress, std::size_t columns);

 private:
  int fd_;
  std::optional<OnEndingSignal> wiped_on_ending_;  // while the line shows
};

}  // namespace acfgctl

#endif
