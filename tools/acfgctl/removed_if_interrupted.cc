#include "removed_if_interrupted.h"

#include <unistd.h>
#include <climits>
#include <cstring>

namespace acfgctl {
namespace {

char doomed[PATH_MAX];  // set before the hook that removes it

void remove_doomed() {
  unlink(doomed);
}

}  // namespace

RemovedIfInterrupted::RemovedIfInterrupted(const std::string &path) {
  if (path.size() >= sizeof doomed) return;
  std::memcpy(doomed, path.c_str(), path.size() + 1);
  on_ending_.emplace(remove_doomed);
}

}  // namespace acfgctl
