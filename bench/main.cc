// The benchmark suite: every phase of answering with each standard workload, the ratios
// to the baselines, and the growth of the costs with the size of the tree.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>

#include "phases.h"
#include "platform/msg.h"
#include "workload.h"

int main(int argc, char **argv) {
  using namespace acfg_bench;
  // A transport domain of this run alone, so that concurrent runs and tests never meet.
  char domain[MSG_DOMAIN_MAX];
  std::snprintf(domain, sizeof domain, "acfg-bench-%d", static_cast<int>(getpid()));
  msg_domain_set(domain);

  static const std::vector<Workload> standard = standard_workloads();
  for (const Workload &w : standard) register_phases(w);
  for (const Workload &w : standard) register_ratios(w);

  // Registered benchmarks keep the address of their workload: no reallocation here.
  static std::vector<Workload> growth;
  growth.reserve(8);
  for (uint32_t n : {100u, 1000u, 10000u, 100000u}) {
    growth.push_back(dependencies(n));
    register_growth(growth.back(), "elements", n);
    growth.push_back(interfaces(n / 5, 5, 0));
    register_growth(growth.back(), "lines", n);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
