#include "ending_signals.h"

#include <csignal>
#include <cstddef>
#include <iterator>

namespace acfgctl {
namespace {

constexpr int endings[] = {SIGINT, SIGTERM, SIGHUP};

// The actions of the hooks alive, oldest first, and what the signals did before the first
// of them; changed only with the signals blocked.
void (*actions[4])();
volatile sig_atomic_t alive = 0;
struct sigaction saved[std::size(endings)];

void run_actions_and_raise(int signo) {
  for (sig_atomic_t i = alive; i > 0; --i) actions[i - 1]();
  for (std::size_t i = 0; i < std::size(endings); ++i)
    if (endings[i] == signo) sigaction(signo, &saved[i], nullptr);
  raise(signo);
}

// Keeps the ending signals out while the hooks change.
class Blocked {
 public:
  Blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int signo : endings) sigaddset(&set, signo);
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

}  // namespace

OnEndingSignal::OnEndingSignal(void (*action)()) : action_(action) {
  const Blocked blocked;
  if (alive == static_cast<sig_atomic_t>(std::size(actions))) {
    action_ = nullptr;
    return;
  }
  if (alive == 0) {
    struct sigaction handler {};
    handler.sa_handler = run_actions_and_raise;
    sigemptyset(&handler.sa_mask);
    // A signal ignored (nohup's SIGHUP) ends nothing, so it runs nothing either.
    for (std::size_t i = 0; i < std::size(endings); ++i)
      if (sigaction(endings[i], nullptr, &saved[i]) == 0 && saved[i].sa_handler != SIG_IGN)
        sigaction(endings[i], &handler, nullptr);
  }
  actions[alive] = action;
  alive = alive + 1;
}

OnEndingSignal::~OnEndingSignal() {
  if (action_ == nullptr) return;
  const Blocked blocked;
  // Usually the newest; taken out wherever it stands.
  sig_atomic_t at = alive - 1;
  while (at > 0 && actions[at] != action_) --at;
  for (sig_atomic_t i = at; i + 1 < alive; ++i) actions[i] = actions[i + 1];
  alive = alive - 1;
  if (alive == 0)
    for (std::size_t i = 0; i < std::size(endings); ++i) sigaction(endings[i], &saved[i], nullptr);
}

}  // namespace acfgctl
