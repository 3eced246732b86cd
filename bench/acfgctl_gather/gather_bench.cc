// How long acfgctl takes to gather a whole switch: 32 service processes, each answering
// about 240 KB (4000 lines of its own and 200 interfaces of 3 lines), asked one after
// another (--jobs 1) and together (--jobs 8, 16, 32), over the real transport, answers
// decoded. With "think", each service first spends 20 ms on its configuration, as a
// busy service does; without, the time is the services' building and sending and
// acfgctl's receiving and decoding.
//
// And how much memory a gather of 100 such services takes, as show-run gathers (answers
// decoded) and as capture does (answers kept as they arrived): the most heap held at once
// during the gather, and what the replies hold after it, each against the bytes received
// (heap_peak_x, heap_kept_x).
//
//   acfgctl_gather_bench [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "acfg/elem.h"
#include "acfg/respond.h"
#include "acfg/service.h"
#include "gather.h"
#include "heap_use.h"
#include "platform/cli_ifname.h"
#include "platform/msg.h"

namespace {

constexpr int service_count = 32, memory_service_count = 100;
constexpr uint32_t quick_base = 3000, thinking_base = 3100, memory_base = 3200;  // SAPs of the sets
constexpr unsigned think_ms = 20;

unsigned service_think_ms = 0;  // in a service process: its own

}  // namespace

// The services' generator hook: one element of 4000 lines and 200 interfaces.
extern "C" __attribute__((visibility("default"))) int32_t acfgcb_cfg_gen(msg_handle_t *handle,
                                                                         msg_t *request,
                                                                         uintptr_t) {
  if (service_think_ms > 0) usleep(service_think_ms * 1000u);
  acfg_service_info *hdl = nullptr;
  acfg_hdl_init(&hdl);
  if (!hdl) return -1;
  acfg_elem_add(hdl, 40, 1, 0);
  char line[96];
  for (int i = 0; i < 4000; ++i) {
    std::snprintf(line, sizeof line, "ip route 10.%d.%d.0/24 192.0.2.1 name static-route-%d\n",
                  i / 250, i % 250, i);
    acfg_elem_str_add(hdl, 1, line);
  }
  for (uint32_t port = 1; port <= 200; ++port) {
    uint32_t ifindex = ifindex_ethernet(1 + port / 48, 1 + port % 48);
    acfg_elem_ifindex_str_add(hdl, 1, ifindex, "description server port\n");
    acfg_elem_ifindex_str_add(hdl, 1, ifindex, "switchport access vlan 100\n");
    acfg_elem_ifindex_str_add(hdl, 1, ifindex, "no shutdown\n");
  }
  return static_cast<int32_t>(acfg_respond(hdl, handle, request));
}

namespace {

[[noreturn]] void serve(uint32_t sap, int ready_fd) {
  msg_handle_t *handle = msg_open(sap);
  if (!handle) _exit(1);
  acfg_srv_init(handle, nullptr);
  if (write(ready_fd, "r", 1) != 1) _exit(1);
  close(ready_fd);
  while (msg_t *message = msg_recv(handle, -1)) {
    acfg_process_msg(handle, message, 0);
    msg_free(message);
  }
  _exit(0);
}

std::vector<uint32_t> saps_from(uint32_t base, int count) {
  std::vector<uint32_t> saps;
  for (int i = 0; i < count; ++i) saps.push_back(base + static_cast<uint32_t>(i));
  return saps;
}

// The three sets of service processes, for the whole run.
class Switch {
 public:
  Switch() {
    msg_domain_set(("bench-gather-" + std::to_string(getpid())).c_str());
    int ready[2];
    if (pipe(ready) != 0) return;
    for (auto [base, count] :
         {std::pair{quick_base, service_count}, std::pair{thinking_base, service_count},
          std::pair{memory_base, memory_service_count}})
      for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
          close(ready[0]);
          service_think_ms = base == thinking_base ? think_ms : 0;
          serve(base + static_cast<uint32_t>(i), ready[1]);
        }
        children_.push_back(pid);
      }
    close(ready[1]);
    char byte;
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (read(ready[0], &byte, 1) != 1) break;
    close(ready[0]);
  }
  ~Switch() {
    for (pid_t pid : children_) kill(pid, SIGTERM);
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> children_;
};

void Gather(benchmark::State &state, uint32_t base) {
  const std::vector<uint32_t> saps = saps_from(base, service_count);
  acfgctl::GatherOptions options;
  options.jobs = static_cast<int>(state.range(0));
  options.timeout_ms = 60000;
  acfgctl::Endpoint endpoint(std::nullopt);
  uint64_t bytes = 0, answer_bytes = 0;
  for (auto _ : state) {
    std::vector<acfgctl::Reply> replies =
        acfgctl::gather(endpoint, saps, acfgctl::Filters{}, options);
    for (const acfgctl::Reply &reply : replies) {
      if (reply.state != acfgctl::Reply::State::answered) {
        state.SkipWithError("a service did not answer");
        return;
      }
      bytes += reply.received;
      answer_bytes = reply.received;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["services"] = service_count;
  state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
}

// Both cases at the same numbers of jobs, from one after another to all at once.
void at_each_job_count(benchmark::internal::Benchmark *b) {
  b->ArgName("jobs")->Arg(1)->Arg(8)->Arg(16)->Arg(32)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(Gather, quick, quick_base)->Apply(at_each_job_count);
BENCHMARK_CAPTURE(Gather, think, thinking_base)->Apply(at_each_job_count);

// The heap of one gather of 100 services at the default 16 jobs, against what arrived.
void GatherMemory(benchmark::State &state) {
  const std::vector<uint32_t> saps = saps_from(memory_base, memory_service_count);
  acfgctl::GatherOptions options;
  options.timeout_ms = 60000;
  options.decode = state.range(0) != 0;
  acfgctl::Endpoint endpoint(std::nullopt);
  double peak_x = 0, kept_x = 0;
  uint64_t received = 0;
  for (auto _ : state) {
    const std::size_t before = heap_use::in_use();
    heap_use::reset_peak();
    std::vector<acfgctl::Reply> replies =
        acfgctl::gather(endpoint, saps, acfgctl::Filters{}, options);
    const std::size_t kept = heap_use::in_use() - before, peak = heap_use::peak() - before;
    received = 0;
    for (const acfgctl::Reply &reply : replies) {
      if (reply.state != acfgctl::Reply::State::answered) {
        state.SkipWithError("a service did not answer");
        return;
      }
      received += reply.received;
    }
    peak_x = static_cast<double>(peak) / static_cast<double>(received);
    kept_x = static_cast<double>(kept) / static_cast<double>(received);
  }
  state.counters["services"] = memory_service_count;
  state.counters["received_bytes"] = static_cast<double>(received);
  state.counters["heap_peak_x"] = peak_x;
  state.counters["heap_kept_x"] = kept_x;
}

BENCHMARK(GatherMemory)
    ->ArgName("decoded")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  Switch services;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
