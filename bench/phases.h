// Registration of the benchmarks.
#ifndef ACFG_BENCH_PHASES_H
#define ACFG_BENCH_PHASES_H

#include <benchmark/benchmark.h>

#include "workload.h"

namespace acfg_bench {

// What one benchmark runs on: a workload, built as one kind of tree.
struct Subject {
  const Workload *w;
  TreeKind kind;
};
using BenchFn = void (*)(benchmark::State &, Subject);

// Each phase of answering with the workload's tree, timed on its own, under
// "<phase>/<workload>": build, size, encode, respond_discard, respond_process, receive.
void register_phases(const Workload &w);

// The phases whose cost per element and per line must stay flat as the workload grows,
// under "growth_<family>/<phase>/<count>" for every kind of tree: build, passes,
// respond_discard, receive.
void register_growth(const Workload &w, const char *family, uint32_t count);

// The ratios, each iteration timing the candidate and its baselines back to back, for
// every kind of tree:
//   ratio_passes/<w>   size and encoding passes; memcpy of the body; protocol buffers
//   ratio_respond/<w>  acfg_respond into a discarding transport, to its return and to its
//                      last chunk; memcpy of the body
//   ratio_receive/<w>  reassembly and decoding of the chunks; memcpy of the body
//   ratio_build/<w>    building through the library; the same GLib work done directly
void register_ratios(const Workload &w);

// Runs of each ratio and growth benchmark: the report gives their median, least and
// greatest, and scripts/bench interleaves the runs of all benchmarks, so that a busy
// spell of the machine falls on several benchmarks' runs rather than on all of one.
constexpr int kRatioRuns = 5;

// Registers fn on s as "<group>/<tail><suffix of s's kind>", timed manually, run runs
// times.
void register_named(const char *group, const char *tail, BenchFn fn, Subject s, int runs = 1);

}  // namespace acfg_bench

#endif
