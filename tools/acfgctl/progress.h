// A progress line for an operator who waits on many services: rewritten in place on
// standard error while they answer, and wiped before anything else is printed there.
// Only a terminal gets it; redirected output stays free of it.
#ifndef ACFGCTL_PROGRESS_H
#define ACFGCTL_PROGRESS_H

#include <ostream>

#include "gather.h"

namespace acfgctl {

class ProgressLine {
 public:
  explicit ProgressLine(std::ostream &out) : out_(out) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine &) = delete;
  ProgressLine &operator=(const ProgressLine &) = delete;

  // "acfgctl: 12 of 31 services done, 3 answered, 1245184 bytes"
  void show(const Progress &progress);
  void clear();

 private:
  std::ostream &out_;
  bool shown_ = false;
};

}  // namespace acfgctl

#endif
