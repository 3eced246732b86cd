// A file that a signal ending acfgctl removes: the temporary file of a capture under way,
// so that an operator's ^C, a kill or a closed terminal leaves nothing beside the file the
// capture was to replace.
#ifndef ACFGCTL_REMOVED_IF_INTERRUPTED_H
#define ACFGCTL_REMOVED_IF_INTERRUPTED_H

#include <string>

namespace acfgctl {

// While it lives, SIGINT, SIGTERM or SIGHUP remove path and then do what they did before
// (by default, end acfgctl); one that acfgctl ignores stays ignored. One at a time; a path
// too long to keep is left unguarded.
class RemovedIfInterrupted {
 public:
  explicit RemovedIfInterrupted(const std::string &path);
  ~RemovedIfInterrupted();
  RemovedIfInterrupted(const RemovedIfInterrupted &) = delete;
  RemovedIfInterrupted &operator=(const RemovedIfInterrupted &) = delete;

 private:
  bool armed_ = false;
};

}  // namespace acfgctl

#endif
