// Work done when a signal ends acfgctl: a progress line wiped, a temporary file removed.
#ifndef ACFGCTL_ENDING_SIGNALS_H
#define ACFGCTL_ENDING_SIGNALS_H

namespace acfgctl {

// While it lives, SIGINT, SIGTERM and SIGHUP run action, which must be async-signal-safe,
// and then do what they did before acfgctl took them (by default, end acfgctl); a signal
// that acfgctl ignores stays ignored. Several may live at once: the signal runs the
// actions of all, the newest first. At most four at once; a fifth does nothing.
class OnEndingSignal {
 public:
  explicit OnEndingSignal(void (*action)());
  ~OnEndingSignal();
  OnEndingSignal(const OnEndingSignal &) = delete;
  OnEndingSignal &operator=(const OnEndingSignal &) = delete;

 private:
  void (*action_)();
};

}  // namespace acfgctl

#endif
