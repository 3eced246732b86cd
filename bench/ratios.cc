// Ratios to baselines, timed side by side: every iteration times the candidate and then
// each baseline on the same data, so that a slow spell of the machine weighs on both.
// The iteration's time is the candidate's; the ratios are of the sums over all iterations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "acfg/encode.h"
#include "acfg/receive.h"
#include "acfg/respond.h"
#include "fixtures.h"
#include "phases.h"
#include "proto_body.h"
#include "timing.h"
#include "transport.h"

namespace acfg_bench {

namespace {

constexpr uint32_t kTreeBatchMax = 256;

// A memcpy of the body's bytes into a buffer of its own: the floor of any encoding.
class BodyCopy {
 public:
  explicit BodyCopy(const std::vector<uint8_t> &body) : from_(body), to_(body.size()) {}
  void operator()() {
    std::memcpy(to_.data(), from_.data(), from_.size());
    benchmark::ClobberMemory();
  }

 private:
  const std::vector<uint8_t> &from_;
  std::vector<uint8_t> to_;
};

template <typename Fn>
double repeated(uint32_t times, Fn &&fn) {
  return time_ns([&] {
    for (uint32_t i = 0; i < times; ++i) fn();
  });
}

// The protocol-buffer form of the subject's data, read from a tree under the full
// contract: the records of an owned tree are the library's alone.
void proto_of(Subject s, const acfg_service_info *hdl, pb::Body *message) {
  if (s.kind == TreeKind::kFull) return proto_from_tree(hdl, message);
  acfg_service_info *full = tree_build(*s.w);
  proto_from_tree(full, message);
  acfg_service_info_cleanup(full);
}

void passes_ratio(benchmark::State &state, Subject s) {
  acfg_service_info *hdl = tree_build(*s.w, s.kind);
  std::vector<uint8_t> body = body_of(hdl);
  const std::vector<uint8_t> reference = body;
  BodyCopy copy(reference);
  pb::Body message;
  proto_of(s, hdl, &message);
  std::vector<uint8_t> wire(message.ByteSizeLong());
  auto passes = [&] {
    passes_run(hdl, body.data());
    benchmark::ClobberMemory();
  };
  auto protobuf = [&] {
    const size_t size = message.ByteSizeLong();
    benchmark::DoNotOptimize(message.SerializeToArray(wire.data(), static_cast<int>(size)));
    benchmark::ClobberMemory();
  };
  // SerializeToArray sizes the message again; with the size cached by ByteSizeLong the
  // second walk is left out.
  auto protobuf_cached = [&] {
    message.ByteSizeLong();
    benchmark::DoNotOptimize(message.SerializeWithCachedSizesToArray(wire.data()));
    benchmark::ClobberMemory();
  };
  const uint32_t batch = batch_size(passes, 1u << 20);
  Totals t;
  double copy_ns = 0, proto_ns = 0, cached_ns = 0;
  for (auto _ : state) {
    const double ns = repeated(batch, passes);
    copy_ns += repeated(batch, copy);
    proto_ns += repeated(batch, protobuf);
    cached_ns += repeated(batch, protobuf_cached);
    state.SetIterationTime(ns * 1e-9);
    t.ns += ns;
    t.runs += batch;
  }
  if (body != reference) state.SkipWithError("encoding changed between runs");
  report(state, t, body.size(), s.w->elements, s.w->lines);
  state.counters["x_memcpy"] = t.ns / copy_ns;
  state.counters["protobuf_x"] = proto_ns / t.ns;
  state.counters["protobuf_cached_x"] = cached_ns / t.ns;
  state.counters["protobuf_bytes"] = static_cast<double>(wire.size());
  acfg_service_info_cleanup(hdl);
}

// acfg_respond() into a discarding transport, each call timed on its own: to its return,
// and to the moment its last chunk left (what the requester waits for).
void respond_ratio(benchmark::State &state, Subject s) {
  acfg_service_info *first = tree_build(*s.w, s.kind);
  const std::vector<uint8_t> body = body_of(first);
  BodyCopy copy(body);
  send_mode_set(SendMode::kDiscard);
  const double once = time_ns([&] { acfg_respond(first, local_handle(), local_request()); });
  const uint32_t batch = batch_for(once, kTreeBatchMax);
  std::vector<acfg_service_info *> trees(batch);
  Totals t;
  double copy_ns = 0, last_chunk_ns_total = 0;
  uint32_t failed = 0;
  for (auto _ : state) {
    for (acfg_service_info *&tree : trees) tree = tree_build(*s.w, s.kind);
    double ns = 0;
    for (acfg_service_info *tree : trees) {
      const double start = now_ns();
      failed |= acfg_respond(tree, local_handle(), local_request());
      ns += now_ns() - start;
      last_chunk_ns_total += last_chunk_ns() - start;
    }
    copy_ns += repeated(batch, copy);
    state.SetIterationTime(ns * 1e-9);
    t.ns += ns;
    t.runs += batch;
  }
  send_mode_set(SendMode::kForward);
  if (failed != 0) state.SkipWithError("a response failed");
  report(state, t, body.size(), s.w->elements, s.w->lines);
  state.counters["x_memcpy"] = t.ns / copy_ns;
  state.counters["last_chunk_x_memcpy"] = last_chunk_ns_total / copy_ns;
  state.counters["last_chunk_ns"] = last_chunk_ns_total / static_cast<double>(t.runs);
}

// Reassembly and decoding of the chunks acfg_respond() sends, against a memcpy of the body.
void receive_ratio(benchmark::State &state, Subject s) {
  const std::vector<std::vector<uint8_t>> chunks = chunks_of(*s.w, s.kind);
  if (chunks.empty() || receive_run(chunks) != ACFG_OK) {
    state.SkipWithError("the response does not reassemble and decode");
    return;
  }
  std::vector<uint8_t> body;
  for (const std::vector<uint8_t> &c : chunks)
    body.insert(body.end(), c.begin() + ACFG_RSP_CHUNK_HDR_SIZE, c.end());
  BodyCopy copy(body);
  auto receive = [&] { benchmark::DoNotOptimize(receive_run(chunks)); };
  const uint32_t batch = batch_size(receive, 1u << 16);
  Totals t;
  double copy_ns = 0;
  for (auto _ : state) {
    const double ns = repeated(batch, receive);
    copy_ns += repeated(batch, copy);
    state.SetIterationTime(ns * 1e-9);
    t.ns += ns;
    t.runs += batch;
  }
  report(state, t, body.size(), s.w->elements, s.w->lines);
  state.counters["x_memcpy"] = t.ns / copy_ns;
}

// The direct build is checked against the library's tree under the full contract; an
// owned tree is built by the same operations from the same steps.
void build_ratio(benchmark::State &state, Subject s) {
  const Workload *w = s.w;
  if (!direct_matches_library(*w)) {
    state.SkipWithError("the direct build differs from the library's");
    return;
  }
  acfg_service_info *sample = tree_build(*w, s.kind);
  const uint64_t body_bytes = acfg_service_info_tlv_size_get(sample) + 8ull;
  acfg_service_info_cleanup(sample);
  const uint32_t batch =
      batch_size([&] { acfg_service_info_cleanup(tree_build(*w, s.kind)); }, kTreeBatchMax);
  std::vector<acfg_service_info *> library(batch), direct(batch);
  auto release = [](std::vector<acfg_service_info *> &trees) {
    for (acfg_service_info *tree : trees) acfg_service_info_cleanup(tree);
  };
  auto build_library = [&] {
    return time_ns([&] {
      for (acfg_service_info *&tree : library) tree = tree_build(*w, s.kind);
    });
  };
  auto build_direct = [&] {
    return time_ns([&] {
      for (acfg_service_info *&tree : direct) tree = tree_direct(*w);
    });
  };
  Totals t;
  double direct_ns = 0;
  bool library_first = true;
  for (auto _ : state) {
    // The allocator serves the first build of an iteration from the blocks the last one
    // freed, which costs more than the second's; taking turns shares that out.
    double ns;
    if (library_first) {
      ns = build_library();
      direct_ns += build_direct();
    } else {
      direct_ns += build_direct();
      ns = build_library();
    }
    library_first = !library_first;
    release(library);
    release(direct);
    state.SetIterationTime(ns * 1e-9);
    t.ns += ns;
    t.runs += batch;
  }
  report(state, t, body_bytes, w->elements, w->lines);
  state.counters["x_glib"] = t.ns / direct_ns;
}

}  // namespace

void register_ratios(const Workload &w) {
  for (const TreeKind kind : tree_kinds()) {
    const Subject s{&w, kind};
    register_named("ratio_passes", w.name.c_str(), passes_ratio, s, kRatioRuns);
    register_named("ratio_respond", w.name.c_str(), respond_ratio, s, kRatioRuns);
    register_named("ratio_receive", w.name.c_str(), receive_ratio, s, kRatioRuns);
    if (w.direct_ok) register_named("ratio_build", w.name.c_str(), build_ratio, s, kRatioRuns);
  }
}

}  // namespace acfg_bench
