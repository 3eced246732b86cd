// The clock of every benchmark figure.
#ifndef ACFG_BENCH_CLOCK_H
#define ACFG_BENCH_CLOCK_H

#include <chrono>

namespace acfg_bench {

using Clock = std::chrono::steady_clock;

// Nanoseconds of Clock since its epoch.
inline double now_ns() {
  return std::chrono::duration<double, std::nano>(Clock::now().time_since_epoch()).count();
}

}  // namespace acfg_bench

#endif
