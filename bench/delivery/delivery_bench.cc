// What requesters that read slowly or never cost a service and its other requesters, over
// the real transport: one service process answers an honest requester (this process)
// while other processes ask it too and read their answers slowly or not at all.
//
//   NeverReaders/N  N processes each ask for an answer every millisecond and read
//                   nothing; the honest requester's latency, how many of its answers
//                   came whole, and the service's time per never-reader answer
//                   (from the call of its generator to the return of acfg_respond)
//   SlowReaders/3   three processes each ask for 1.6 MB (32 chunks), read one chunk every
//                   90 ms and then ask again
//   GivenUpTold     the service keeps at most 256 KiB waiting for one requester, and the
//                   honest requester asks for 4 MiB and reads as fast as it can: the time
//                   from the service's give-up (the send that its transport refuses) to the
//                   requester's receipt of the notice
//
// The honest requester and the never-readers ask for 173,600 bytes of text (four chunks);
// the honest requester asks every 20 ms, so that its requests meet the others' answers at
// every stage. The latencies are counters (p50_ms, p99_ms, max_ms); the benchmark's own
// time is the mean latency.
//
//   delivery_bench [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "acfg/elem.h"
#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "acfg/service.h"
#include "platform/msg.h"

namespace {

constexpr uint32_t kServiceSap = 5600;
constexpr uint32_t kHonestSap = 5601;
constexpr uint32_t kFirstOtherSap = 5700;  // never-readers and slow readers
constexpr uint32_t kTextSize = 3 * ACFG_RSP_CHUNK_MAX + 20000;
constexpr uint32_t kLargeTextSize = 32 * ACFG_RSP_CHUNK_MAX - 38400;
constexpr uint32_t kHugeTextSize = 4u << 20;
constexpr int kHonestRequests = 200;
constexpr int kHonestPaceMs = 20;
constexpr int kHonestIdleMs = 10000;  // an answer that stops for this long is not whole

int64_t now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void sleep_ms(int ms) {
  const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

// What the service spent on the answers to the other processes, and when a send of its
// transport was last refused, which is when it gave an answer up.
struct Stats {
  uint64_t answers = 0;
  int64_t total_ns = 0;
  int64_t max_ns = 0;
  int64_t refused_at_ns = 0;
};

// ---- The service process ----

Stats g_stats;        // in the service process
int g_stats_fd = -1;  // where it writes them when asked (SIGUSR1)
volatile sig_atomic_t g_stats_asked = 0;

std::string answer_text(uint32_t sequence, uint32_t size) {
  std::string text(size, '\n');
  for (uint32_t i = 0; i < size; ++i)
    if (i % 64 != 63) text[i] = static_cast<char>('a' + (sequence + i) % 26);
  return text;
}

}  // namespace

// The service's generator: one element of the text that the request's sequence number
// (comp_id) selects, of the size that its display type asks for.
extern "C" __attribute__((visibility("default"))) int32_t acfgcb_cfg_gen(msg_handle_t *handle,
                                                                         msg_t *request,
                                                                         uintptr_t) {
  const int64_t start = now_ns();
  acfg_service_info *hdl = nullptr;
  acfg_hdl_init(&hdl);
  if (hdl == nullptr) return -1;
  acfg_elem_add(hdl, 77, 1, 0);
  acfg_elem_str_add(
      hdl, 1, answer_text(acfg_comp_id_get(request), acfg_cfg_display_type_get(request)).c_str());
  const uint32_t status = acfg_respond(hdl, handle, request);
  uint32_t reply_sap = 0;
  if (msg_payload_size(request) >= sizeof reply_sap)
    std::memcpy(&reply_sap, msg_payload_get(request), sizeof reply_sap);
  if (reply_sap >= kFirstOtherSap) {
    const int64_t spent = now_ns() - start;
    ++g_stats.answers;
    g_stats.total_ns += spent;
    g_stats.max_ns = std::max(g_stats.max_ns, spent);
  }
  return static_cast<int32_t>(status);
}

// The library's sends, through the platform's, with the time of each refusal noted.
extern "C" __attribute__((visibility("default"))) int msg_send(
    msg_handle_t *handle, uint32_t node, uint32_t sap, uint32_t opcode, const void *data,
    uint32_t length, void *transport_arg, const msg_t *reply_to, const uint32_t *options) {
  using Send = int (*)(msg_handle_t *, uint32_t, uint32_t, uint32_t, const void *, uint32_t, void *,
                       const msg_t *, const uint32_t *);
  static const auto platform_send = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "msg_send"));
  const int sent =
      platform_send(handle, node, sap, opcode, data, length, transport_arg, reply_to, options);
  if (sent != 0) g_stats.refused_at_ns = now_ns();
  return sent;
}

namespace {

[[noreturn]] void serve(int ready_fd, const msg_delivery_limits *limits) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (limits != nullptr && msg_delivery_limits_set(limits) != 0) _exit(1);
  msg_handle_t *handle = msg_open(kServiceSap);
  if (handle == nullptr) _exit(1);
  acfg_srv_init(handle, nullptr);
  // The counts are asked for by a signal, not over the transport that they measure.
  struct sigaction ask {};
  ask.sa_handler = [](int) { g_stats_asked = 1; };
  sigaction(SIGUSR1, &ask, nullptr);
  if (write(ready_fd, "r", 1) != 1) _exit(1);
  for (;;) {
    if (msg_t *message = msg_recv(handle, 20)) {
      acfg_process_msg(handle, message, 0);
      msg_free(message);
    }
    if (g_stats_asked) {
      g_stats_asked = 0;
      if (write(g_stats_fd, &g_stats, sizeof g_stats) != sizeof g_stats) _exit(1);
      g_stats = Stats{};
    }
  }
}

int ask(msg_handle_t *handle, uint32_t sequence, uint32_t size = kTextSize) {
  acfg_req_payload payload{};
  payload.reply_sap = msg_sap_get(handle);
  payload.cfg_type = 1;
  payload.comp_id = sequence;
  payload.display_type = size;
  return msg_send(handle, MSG_NODE_LOCAL, kServiceSap, ACFG_OPC_REQUEST, &payload, sizeof payload,
                  nullptr, nullptr, nullptr);
}

// ---- The other requesters ----

[[noreturn]] void never_read(uint32_t sap) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  msg_handle_t *handle = msg_open(sap);
  if (handle == nullptr) _exit(1);
  for (uint32_t sequence = 1;; ++sequence) {
    ask(handle, sequence);
    sleep_ms(1);
  }
}

[[noreturn]] void read_slowly(uint32_t sap) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  msg_handle_t *handle = msg_open(sap);
  if (handle == nullptr) _exit(1);
  for (uint32_t sequence = 1;; ++sequence) {
    ask(handle, sequence, kLargeTextSize);
    acfg_rsp_reasm reasm;
    acfg_rsp_reasm_init(&reasm, 0);
    const uint8_t *body;
    uint32_t size;
    while (acfg_rsp_reasm_body_get(&reasm, &body, &size) == ACFG_E_RSP_INCOMPLETE) {
      msg_t *chunk = msg_recv(handle, 10000);
      if (chunk == nullptr) break;
      acfg_rsp_reasm_chunk_add(&reasm, msg_opcode_get(chunk), msg_payload_get(chunk),
                               msg_payload_size(chunk));
      msg_free(chunk);
      sleep_ms(90);
    }
    acfg_rsp_reasm_cleanup(&reasm);
  }
}

// The service and the other requesters of one benchmark, for its run.
class Scene {
 public:
  Scene(int others, void (*other_main)(uint32_t), const msg_delivery_limits *limits = nullptr) {
    int ready[2], stats[2];
    if (pipe(ready) != 0 || pipe(stats) != 0) return;
    const pid_t service = fork();
    if (service == 0) {
      close(ready[0]);
      close(stats[0]);
      g_stats_fd = stats[1];
      serve(ready[1], limits);
    }
    close(ready[1]);
    close(stats[1]);
    stats_fd_ = stats[0];
    char byte;
    if (service < 0 || read(ready[0], &byte, 1) != 1) return;
    close(ready[0]);
    service_ = service;
    children_.push_back(service);
    for (int i = 0; i < others; ++i) {
      const pid_t child = fork();
      if (child == 0) other_main(kFirstOtherSap + static_cast<uint32_t>(i));
      children_.push_back(child);
    }
    honest_ = msg_open(kHonestSap);
  }
  ~Scene() {
    msg_close(honest_);
    for (const pid_t child : children_) kill(child, SIGKILL);
    for (const pid_t child : children_) waitpid(child, nullptr, 0);
    if (stats_fd_ >= 0) close(stats_fd_);
    msg_domain_tidy();
  }
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;

  msg_handle_t *honest() const { return honest_; }

  // What the service spent on the others' answers since it was last asked.
  Stats stats() {
    Stats stats;
    kill(service_, SIGUSR1);
    pollfd ready{stats_fd_, POLLIN, 0};
    if (poll(&ready, 1, 30000) == 1 && read(stats_fd_, &stats, sizeof stats) != sizeof stats)
      stats = Stats{};
    return stats;
  }

 private:
  std::vector<pid_t> children_;
  pid_t service_ = -1;
  int stats_fd_ = -1;
  msg_handle_t *honest_ = nullptr;
};

enum class Outcome { kWhole, kCut, kRefused, kGivenUp };

// One honest request: whether its answer came whole, came cut, was given up (and when the
// notice came), or the request was refused.
Outcome ask_honestly(msg_handle_t *handle, uint32_t sequence, uint32_t size = kTextSize,
                     int64_t *told_at_ns = nullptr) {
  if (ask(handle, sequence, size) != 0) return Outcome::kRefused;
  acfg_rsp_reasm reasm;
  acfg_rsp_reasm_init(&reasm, 0);
  const uint8_t *body;
  uint32_t length;
  Outcome outcome = Outcome::kCut;
  while (acfg_rsp_reasm_body_get(&reasm, &body, &length) == ACFG_E_RSP_INCOMPLETE) {
    msg_t *chunk = msg_recv(handle, kHonestIdleMs);
    if (chunk == nullptr) break;
    if (msg_opcode_get(chunk) == MSG_OPC_GIVEN_UP) {
      if (told_at_ns != nullptr) *told_at_ns = now_ns();
      msg_free(chunk);
      outcome = Outcome::kGivenUp;
      break;
    }
    acfg_rsp_reasm_chunk_add(&reasm, msg_opcode_get(chunk), msg_payload_get(chunk),
                             msg_payload_size(chunk));
    msg_free(chunk);
  }
  if (acfg_rsp_reasm_body_get(&reasm, &body, &length) == ACFG_OK) outcome = Outcome::kWhole;
  acfg_rsp_reasm_cleanup(&reasm);
  return outcome;
}

void percentiles(benchmark::State &state, std::vector<double> values, const char *unit) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return;
  state.counters[std::string("p50_") + unit] = values[values.size() / 2];
  state.counters[std::string("p99_") + unit] = values[values.size() * 99 / 100];
  state.counters[std::string("max_") + unit] = values.back();
}

void Honest(benchmark::State &state, int others, void (*other_main)(uint32_t)) {
  Scene scene(others, other_main);
  if (scene.honest() == nullptr) {
    state.SkipWithError("the service or the honest requester could not start");
    return;
  }
  sleep_ms(200);  // the others are under way
  scene.stats();  // counts from here on
  std::vector<double> latencies;
  int outcomes[4] = {};
  uint32_t sequence = 0;
  for (auto _ : state) {
    const int64_t asked = now_ns();
    ++outcomes[static_cast<int>(ask_honestly(scene.honest(), ++sequence))];
    const double seconds = static_cast<double>(now_ns() - asked) / 1e9;
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1e3);
    sleep_ms(kHonestPaceMs);
  }
  const Stats stats = scene.stats();
  percentiles(state, latencies, "ms");
  state.counters["whole"] = outcomes[static_cast<int>(Outcome::kWhole)];
  state.counters["refused"] = outcomes[static_cast<int>(Outcome::kRefused)];
  state.counters["asked"] = static_cast<double>(latencies.size());
  state.counters["other_answers"] = static_cast<double>(stats.answers);
  state.counters["service_us_per_other_answer"] =
      stats.answers != 0 ? static_cast<double>(stats.total_ns) / 1e3 / stats.answers : 0;
  state.counters["service_max_us_other_answer"] = static_cast<double>(stats.max_ns) / 1e3;
}

void NeverReaders(benchmark::State &state) {
  Honest(state, static_cast<int>(state.range(0)), never_read);
}

void SlowReaders(benchmark::State &state) {
  Honest(state, static_cast<int>(state.range(0)), read_slowly);
}

void GivenUpTold(benchmark::State &state) {
  msg_delivery_limits limits;
  msg_delivery_limits_get(&limits);
  limits.destination_bytes = 256u << 10;
  Scene scene(0, never_read, &limits);
  if (scene.honest() == nullptr) {
    state.SkipWithError("the service or the honest requester could not start");
    return;
  }
  std::vector<double> delays;
  int not_given_up = 0;
  uint32_t sequence = 0;
  for (auto _ : state) {
    int64_t told_at = 0;
    const Outcome outcome = ask_honestly(scene.honest(), ++sequence, kHugeTextSize, &told_at);
    const Stats stats = scene.stats();
    if (outcome != Outcome::kGivenUp || stats.refused_at_ns == 0) {
      ++not_given_up;
      state.SetIterationTime(0);
      continue;
    }
    const double seconds = static_cast<double>(told_at - stats.refused_at_ns) / 1e9;
    state.SetIterationTime(std::max(seconds, 0.0));
    delays.push_back(seconds * 1e3);
  }
  percentiles(state, delays, "ms");
  state.counters["given_up"] = static_cast<double>(delays.size());
  state.counters["not_given_up"] = not_given_up;
}

BENCHMARK(NeverReaders)
    ->ArgName("readers")
    ->Arg(0)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Arg(16)
    ->Iterations(kHonestRequests)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SlowReaders)
    ->ArgName("readers")
    ->Arg(3)
    ->Iterations(kHonestRequests)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GivenUpTold)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  msg_domain_set(("bench-delivery-" + std::to_string(getpid())).c_str());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
