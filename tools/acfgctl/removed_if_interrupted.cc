#include "removed_if_interrupted.h"

#include <unistd.h>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>

namespace acfgctl {
namespace {

constexpr int endings[] = {SIGINT, SIGTERM, SIGHUP};

// What the signal handler needs, set before it is installed.
char doomed[PATH_MAX];
struct sigaction saved[std::size(endings)];

void remove_and_raise(int signo) {
  unlink(doomed);
  for (std::size_t i = 0; i < std::size(endings); ++i)
    if (endings[i] == signo) sigaction(signo, &saved[i], nullptr);
  raise(signo);
}

}  // namespace

RemovedIfInterrupted::RemovedIfInterrupted(const std::string &path) {
  if (path.size() >= sizeof doomed) return;
  std::memcpy(doomed, path.c_str(), path.size() + 1);
  struct sigaction action {};
  action.sa_handler = remove_and_raise;
  sigemptyset(&action.sa_mask);
  // A signal ignored (nohup's SIGHUP) stays ignored: it ends nothing, so removes nothing.
  for (std::size_t i = 0; i < std::size(endings); ++i)
    if (sigaction(endings[i], nullptr, &saved[i]) == 0 && saved[i].sa_handler != SIG_IGN)
      sigaction(endings[i], &action, nullptr);
  armed_ = true;
}

RemovedIfInterrupted::~RemovedIfInterrupted() {
  if (!armed_) return;
  for (std::size_t i = 0; i < std::size(endings); ++i) sigaction(endings[i], &saved[i], nullptr);
}

}  // namespace acfgctl
