// The phases of one answer, each timed on its own.
#include "phases.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "acfg/encode.h"
#include "acfg/respond.h"
#include "fixtures.h"
#include "timing.h"
#include "transport.h"

namespace acfg_bench {

namespace {

// Runs the timed batch of batch calls once per iteration and reports the totals.
template <typename Batch>
void timed(benchmark::State &state, const Workload &w, uint64_t body_bytes, uint32_t batch,
           Batch &&run_batch) {
  Totals t;
  for (auto _ : state) {
    // run_batch returns only the nanoseconds it chose to time, so set-up and release done inside
    // it stay out of the iteration time and the totals alike.
    const double ns = run_batch();
    // SetIterationTime takes seconds: a batch of 200,000 ns is passed on as 0.0002.
    state.SetIterationTime(ns * 1e-9);
    t.ns += ns;
    t.runs += batch;
  }
  report(state, t, body_bytes, w.elements, w.lines);
}

// Builds a tree only to size it. The 8 bytes added match encode_phase's buffer, which leaves 4 in
// front of the address the encoder gets and 4 past the bound.
uint64_t body_size(Subject s) {
  acfg_service_info *hdl = tree_build(*s.w, s.kind);
  const uint64_t size = acfg_service_info_tlv_size_get(hdl) + 8ull;
  acfg_service_info_cleanup(hdl);
  return size;
}

// Trees built, and released, outside the timed part.
class Trees {
 public:
  Trees(Subject s, uint32_t count) : s_(s), trees_(count, nullptr) {}
  ~Trees() { release(); }
  Trees(const Trees &) = delete;
  Trees &operator=(const Trees &) = delete;

  // Slots are overwritten without freeing what they hold, so they must be empty: new, released, or
  // emptied by take().
  void build() {
    for (acfg_service_info *&t : trees_) t = tree_build(*s_.w, s_.kind);
  }
  void release() {
    for (acfg_service_info *&t : trees_) {
      if (t != nullptr) acfg_service_info_cleanup(t);
      // Nulling the slot keeps the destructor from freeing the tree again after build_phase has
      // released it.
      t = nullptr;
    }
  }
  // Hands the tree over, as acfg_respond() takes it.
  acfg_service_info *take(size_t i) {
    acfg_service_info *t = trees_[i];
    trees_[i] = nullptr;
    return t;
  }
  acfg_service_info *&operator[](size_t i) { return trees_[i]; }
  size_t size() const { return trees_.size(); }

 private:
  Subject s_;
  std::vector<acfg_service_info *> trees_;
};

// A build of 1,000 ns makes a batch of 200 trees; one of 500 ns would ask for 400 and is held to
// 256.
constexpr uint32_t kTreeBatchMax = 256;

void build_phase(benchmark::State &state, Subject s) {
  const uint32_t batch =
      batch_size([&] { acfg_service_info_cleanup(tree_build(*s.w, s.kind)); }, kTreeBatchMax);
  Trees trees(s, batch);
  timed(state, *s.w, body_size(s), batch, [&] {
    const double ns = time_ns([&] {
      for (size_t i = 0; i < trees.size(); ++i) trees[i] = tree_build(*s.w, s.kind);
    });
    // Releasing after the clock has stopped times the builds alone, and empties the slots for the
    // next iteration.
    trees.release();
    return ns;
  });
}

void size_phase(benchmark::State &state, Subject s) {
  acfg_service_info *hdl = tree_build(*s.w, s.kind);
  auto once = [&] { benchmark::DoNotOptimize(acfg_service_info_tlv_size_get(hdl)); };
  // All calls share one tree, so the batch may grow to 1,048,576 calls without holding more trees.
  const uint32_t batch = batch_size(once, 1u << 20);
  timed(state, *s.w, body_size(s), batch, [&] {
    return time_ns([&] {
      for (uint32_t i = 0; i < batch; ++i) once();
    });
  });
  acfg_service_info_cleanup(hdl);
}

void encode_phase(benchmark::State &state, Subject s) {
  acfg_service_info *hdl = tree_build(*s.w, s.kind);
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  std::vector<uint8_t> body(bound + 8ull);
  auto once = [&] {
    // The buffer is reused, so these 4 bytes are put back to the zeroes a fresh one holds before
    // each encoding; the cost is part of the timed call.
    std::memset(body.data() + 4, 0, 4);
    acfg_service_info_tlv_add(hdl, body.data() + 4, bound);
    benchmark::ClobberMemory();
  };
  const uint32_t batch = batch_size(once, 1u << 20);
  timed(state, *s.w, body.size(), batch, [&] {
    return time_ns([&] {
      for (uint32_t i = 0; i < batch; ++i) once();
    });
  });
  acfg_service_info_cleanup(hdl);
}

void passes_phase(benchmark::State &state, Subject s) {
  acfg_service_info *hdl = tree_build(*s.w, s.kind);
  std::vector<uint8_t> body = body_of(hdl);
  auto once = [&] {
    passes_run(hdl, body.data());
    benchmark::ClobberMemory();
  };
  const uint32_t batch = batch_size(once, 1u << 20);
  timed(state, *s.w, body.size(), batch, [&] {
    return time_ns([&] {
      for (uint32_t i = 0; i < batch; ++i) once();
    });
  });
  acfg_service_info_cleanup(hdl);
}

// acfg_respond() of trees built beforehand, into a transport that drops every chunk.
double respond_discarded(Trees &trees) {
  // Trees are consumed by the answers, so each batch builds its own before the clock starts.
  trees.build();
  send_mode_set(SendMode::kDiscard);
  uint32_t failed = 0;
  const double ns = time_ns([&] {
    for (size_t i = 0; i < trees.size(); ++i)
      failed |= acfg_respond(trees.take(i), local_handle(), local_request());
  });
  // Later benchmarks such as respond_process need the real transport, so the default mode comes
  // back here.
  send_mode_set(SendMode::kForward);
  if (failed != 0) std::abort();
  return ns;
}

// batch_size() would time the building as well; respond_discarded() gives the time of the answer
// alone, and 10,000 ns makes a batch of 20.
uint32_t respond_batch(Subject s) {
  Trees one(s, 1);
  return batch_for(respond_discarded(one), kTreeBatchMax);
}

void respond_discard_phase(benchmark::State &state, Subject s) {
  Trees trees(s, respond_batch(s));
  timed(state, *s.w, body_size(s), static_cast<uint32_t>(trees.size()),
        [&] { return respond_discarded(trees); });
}

void respond_process_phase(benchmark::State &state, Subject s) {
  Peer peer;
  if (!peer.ready()) {
    state.SkipWithError("the receiving process did not start");
    return;
  }
  Trees tree(s, 1);
  bool acknowledged = true;
  timed(state, *s.w, body_size(s), 1, [&] {
    tree.build();
    return time_ns([&] {
      // A failed send skips the wait for an acknowledgement, and &= keeps one failure to the end
      // of the run, where it marks the benchmark. The wait is part of the timed span.
      acknowledged &= acfg_respond(tree.take(0), peer.handle(), peer.request()) == ACFG_OK &&
                      peer.body_acknowledged();
    });
  });
  if (!acknowledged) state.SkipWithError("a response was not received whole");
}

void receive_phase(benchmark::State &state, Subject s) {
  const std::vector<std::vector<uint8_t>> chunks = chunks_of(*s.w, s.kind);
  // The timed loop ignores the status of receive_run(), so one untimed run checks the chunks
  // first.
  if (chunks.empty() || receive_run(chunks) != ACFG_OK) {
    state.SkipWithError("the response does not reassemble and decode");
    return;
  }
  uint64_t body_bytes = 0;
  for (const auto &c : chunks) body_bytes += c.size() - ACFG_RSP_CHUNK_HDR_SIZE;
  auto once = [&] { benchmark::DoNotOptimize(receive_run(chunks)); };
  const uint32_t batch = batch_size(once, 1u << 16);
  timed(state, *s.w, body_bytes, batch, [&] {
    return time_ns([&] {
      for (uint32_t i = 0; i < batch; ++i) once();
    });
  });
}

}  // namespace

void register_named(const char *group, const char *tail, BenchFn fn, Subject s, int runs) {
  char name[160];
  std::snprintf(name, sizeof name, "%s/%s%s", group, tail, tree_kind_suffix(s.kind));
  // The lambda copies fn and s for the later run, but s.w is only a pointer: the workload must
  // outlive the benchmarks.
  benchmark::RegisterBenchmark(name, [fn, s](benchmark::State &state) { fn(state, s); })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(runs);
}

void register_phases(const Workload &w) {
  static constexpr struct {
    const char *name;
    BenchFn fn;
  } kPhases[] = {{"build", build_phase},
                 {"size", size_phase},
                 {"encode", encode_phase},
                 {"respond_discard", respond_discard_phase},
                 {"respond_process", respond_process_phase},
                 {"receive", receive_phase}};
  for (const auto &p : kPhases) register_named(p.name, w.name.c_str(), p.fn, {&w, TreeKind::kFull});
}

void register_growth(const Workload &w, const char *family, uint32_t count) {
  static constexpr struct {
    const char *name;
    BenchFn fn;
  } kPhases[] = {{"build", build_phase},
                 {"passes", passes_phase},
                 {"respond_discard", respond_discard_phase},
                 {"receive", receive_phase}};
  char group[64], tail[16];
  std::snprintf(tail, sizeof tail, "%u", count);
  // Two kinds times four phases register eight benchmarks per call, with names such as
  // "growth_x/build/1000" and the same with "_owned" added.
  for (const TreeKind kind : tree_kinds())
    for (const auto &p : kPhases) {
      std::snprintf(group, sizeof group, "growth_%s/%s", family, p.name);
      register_named(group, tail, p.fn, {&w, kind}, kRatioRuns);
    }
}

}  // namespace acfg_bench
