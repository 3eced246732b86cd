// Manual timing of the benchmarks: each iteration times its own batch, so that untimed
// set-up (building a tree that the timed call consumes) stays out of the figures, and a
// ratio can time a candidate and its baselines back to back in the same iteration.
#ifndef ACFG_BENCH_TIMING_H
#define ACFG_BENCH_TIMING_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "clock.h"

namespace acfg_bench {

// Nanoseconds that fn takes.
template <typename Fn>
double time_ns(Fn &&fn) {
  const Clock::time_point start = Clock::now();
  fn();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Nanoseconds of one timed batch: a single call of a small workload is too short for the
// clock, so the benchmarks time batches of calls.
constexpr double kBatchNs = 200e3;

// How many calls of about once_ns each make a batch, at most cap.
inline uint32_t batch_for(double once_ns, uint32_t cap) {
  return static_cast<uint32_t>(
      std::clamp(kBatchNs / std::max(once_ns, 1.0), 1.0, static_cast<double>(cap)));
}

// How many calls of fn make a batch, at most cap.
template <typename Fn>
uint32_t batch_size(Fn &&fn, uint32_t cap) {
  // The first call warms the caches and the allocator; one that alone fills a batch is
  // not repeated (the largest workloads take seconds before the trees are indexed).
  if (time_ns(fn) >= kBatchNs) return 1;
  return batch_for(time_ns(fn), cap);
}

// What every benchmark reports: bytes per second of the response body, nanoseconds per
// answer (one run of the workload), per element and per line, from the nanoseconds its timed
// batches took in all.
struct Totals {
  double ns = 0;      // timed nanoseconds, all iterations
  uint64_t runs = 0;  // workload runs timed, all iterations
};

inline void report(benchmark::State &state, const Totals &t, uint64_t body_bytes, uint32_t elements,
                   uint32_t lines) {
  state.SetBytesProcessed(static_cast<int64_t>(t.runs * body_bytes));
  const double runs = static_cast<double>(std::max<uint64_t>(t.runs, 1));
  state.counters["ns_per_elem"] = t.ns / runs / std::max<uint32_t>(elements, 1);
  state.counters["ns_per_line"] = t.ns / runs / std::max<uint32_t>(lines, 1);
  state.counters["body_bytes"] = static_cast<double>(body_bytes);
  state.counters["ns_per_run"] = t.ns / runs;
}

}  // namespace acfg_bench

#endif
