// A file that a signal ending acfgctl removes: the temporary file of a capture under way,
// so that an operator's ^C, a kill or a closed terminal leaves nothing beside the file the
// capture was to replace.
#ifndef ACFGCTL_REMOVED_IF_INTERRUPTED_H
#define ACFGCTL_REMOVED_IF_INTERRUPTED_H

#include <optional>
#include <string>

#include "ending_signals.h"

namespace acfgctl {

// While it lives, a signal that ends acfgctl (ending_signals.h) removes path first. One at
// a time; a path too long to keep is left unguarded.
class RemovedIfInterrupted {
 public:
  explicit RemovedIfInterrupted(const std::string &path);

 private:
  std::optional<OnEndingSignal> on_ending_;
};

}  // namespace acfgctl

#endif
