#include "progress.h"

namespace acfgctl {

// Carriage return, the text, and erase to the end of the line: a shorter text leaves
// nothing of a longer one behind.
void ProgressLine::show(const Progress &progress) {
  out_ << "\racfgctl: " << progress.finished << " of " << progress.asked << " services done, "
       << progress.answered << " answered, " << progress.bytes << " bytes\033[K" << std::flush;
  shown_ = true;
}

void ProgressLine::clear() {
  if (shown_) out_ << "\r\033[K" << std::flush;
  shown_ = false;
}

}  // namespace acfgctl
