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
    const double ns = run_batch();
    // Google Benchmark wants seconds, and the value covers the whole batch. With 256 runs taking
    // 512,000 ns, the iteration is set to 0.000512 s while the totals gain 512,000 ns and 256
    // runs, or 2,000 ns a run.
    state.SetIterationTime(ns * 1e-9);
    t.ns += ns;
    t.runs += batch;
  }
  report(state, t, body_bytes, w.elements, w.lines);
}

// Builds and frees a tree of its own, so it can be called before timing starts without touching
// the trees being measured. The 8 bytes are the same allowance that body_of() makes in front of
// the encoded elements.
uint64_t body_size(const Workload &w) {
  acfg_service_info *hdl = tree_build(w);
  const uint64_t size = acfg_service_info_tlv_size_get(hdl) + 8ull;
  acfg_service_info_cleanup(hdl);
  return size;
}

// Trees built, and released, outside the timed part.
class Trees {
 public:
  // Keeps a reference to the workload, which must outlive this object. The slots start out null,
  // and null means that this object owns no tree there.
  Trees(const Workload &w, uint32_t count) : w_(w), trees_(count, nullptr) {}
  ~Trees() { release(); }
  // A copy would hold the same pointers, and both destructors would free them.
  Trees(const Trees &) = delete;
  Trees &operator=(const Trees &) = delete;

  // Overwrites the slots without freeing what they hold, so each must be empty first, through
  // release() or take(). Calling it twice in a row would leak the first set.
  void build() {
    for (acfg_service_info *&t : trees_) t = tree_build(w_);
  }
  void release() {
    for (acfg_service_info *&t : trees_) {
      if (t != nullptr) acfg_service_info_cleanup(t);
      t = nullptr;
    }
  }
  // Hands the tree over, as acfg_respond() takes it.
  acfg_service_info *take(size_t i) {
    acfg_service_info *t = trees_[i];
    // Clearing the slot passes ownership to the caller; otherwise release() would free a tree that
    // acfg_respond() has already taken.
    trees_[i] = nullptr;
    return t;
  }
  // Returns the slot itself, so that build_phase() can store trees from inside its timed loop. A
  // tree stored this way is owned like one from build().
  acfg_service_info *&operator[](size_t i) { return trees_[i]; }
  size_t size() const { return trees_.size(); }

 private:
  const Workload &w_;
  std::vector<acfg_service_info *> trees_;
};

constexpr uint32_t kTreeBatchMax = 256;

void build_phase(benchmark::State &state, const Workload *w) {
  // The trial covers building and cleaning up, although only building is timed later, so the batch
  // is sized by the cost of both.
  const uint32_t batch =
      batch_size([&] { acfg_service_info_cleanup(tree_build(*w)); }, kTreeBatchMax);
  Trees trees(*w, batch);
  timed(state, *w, body_size(*w), batch, [&] {
    const double ns = time_ns([&] {
      for (size_t i = 0; i < trees.size(); ++i) trees[i] = tree_build(*w);
    });
    // Outside time_ns(), so freeing is not counted, and it leaves the slots empty for the next
    // iteration to fill.
    trees.release();
    return ns;
  });
}

void size_phase(benchmark::State &state, const Workload *w) {
  acfg_service_info *hdl = tree_build(*w);
  // Sizing leaves the tree usable, so one tree serves every run. DoNotOptimize keeps the compiler
  // from dropping a call whose result is otherwise unused.
  auto once = [&] { benchmark::DoNotOptimize(acfg_service_info_tlv_size_get(hdl)); };
  const uint32_t batch = batch_size(once, 1u << 20);
  timed(state, *w, body_size(*w), batch, [&] {
    return time_ns([&] {
      for (uint32_t i = 0; i < batch; ++i) once();
    });
  });
  acfg_service_info_cleanup(hdl);
}

void encode_phase(benchmark::State &state, const Workload *w) {
  acfg_service_info *hdl = tree_build(*w);
  // The size is taken once, outside the timer, so that only encoding is measured; passes_phase()
  // is the variant that times both.
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  std::vector<uint8_t> body(bound + 8ull);
  auto once = [&] {
    // Part of each timed run: the buffer still holds the previous encoding, and these bytes have
    // to be zero when the encoder starts.
    std::memset(body.data() + 4, 0, 4);
    acfg_service_info_tlv_add(hdl, body.data() + 4, bound);
    benchmark::ClobberMemory();
  };
  const uint32_t batch = batch_size(once, 1u << 20);
  timed(state, *w, body.size(), batch, [&] {
    return time_ns([&] {
      for (uint32_t i = 0; i < batch; ++i) once();
    });
  });
  acfg_service_info_cleanup(hdl);
}

void passes_phase(benchmark::State &state, const Workload *w) {
  acfg_service_info *hdl = tree_build(*w);
  // body_of() already performs one complete run, so the buffer has its final size before timing
  // and no allocation falls inside it.
  std::vector<uint8_t> body = body_of(hdl);
  auto once = [&] {
    passes_run(hdl, body.data());
    benchmark::ClobberMemory();
  };
  const uint32_t batch = batch_size(once, 1u << 20);
  timed(state, *w, body.size(), batch, [&] {
    return time_ns([&] {
      for (uint32_t i = 0; i < batch; ++i) once();
    });
  });
  acfg_service_info_cleanup(hdl);
}

// acfg_respond() of trees built beforehand, into a transport that drops every chunk.
double respond_discarded(Trees &trees) {
  // Every earlier call has emptied the slots through take(), so building again leaks nothing. It
  // happens before the timer starts.
  trees.build();
  send_mode_set(SendMode::kDiscard);
  // Statuses are ORed together, which keeps the timed loop free of branches; since success is 0,
  // any failure leaves a nonzero value.
  uint32_t failed = 0;
  const double ns = time_ns([&] {
    for (size_t i = 0; i < trees.size(); ++i)
      failed |= acfg_respond(trees.take(i), local_handle(), local_request());
  });
  send_mode_set(SendMode::kForward);
  // There is no benchmark state here to report an error through, and the time of a failed response
  // would be meaningless.
  if (failed != 0) std::abort();
  return ns;
}

// Times a single response to choose the batch, with at most 256 trees. If the local handle and
// request have not been used yet, this trial also creates them, which keeps that cost out of the
// measured iterations.
uint32_t respond_batch(const Workload &w) {
  Trees one(w, 1);
  return batch_for(respond_discarded(one), kTreeBatchMax);
}

void respond_discard_phase(benchmark::State &state, const Workload *w) {
  Trees trees(*w, respond_batch(*w));
  timed(state, *w, body_size(*w), static_cast<uint32_t>(trees.size()),
        [&] { return respond_discarded(trees); });
}

void respond_process_phase(benchmark::State &state, const Workload *w) {
  Peer peer;
  if (!peer.ready()) {
    state.SkipWithError("the receiving process did not start");
    return;
  }
  Trees tree(*w, 1);
  bool acknowledged = true;
  // The batch is 1, so each iteration times one response from the call to acfg_respond() until the
  // peer has acknowledged the body.
  timed(state, *w, body_size(*w), 1, [&] {
    tree.build();
    return time_ns([&] {
      // The && skips waiting for an acknowledgement when the response itself failed. One failure
      // leaves the flag false for the rest of the run, and it is reported after the loop.
      acknowledged &= acfg_respond(tree.take(0), peer.handle(), peer.request()) == ACFG_OK &&
                      peer.body_acknowledged();
    });
  });
  if (!acknowledged) state.SkipWithError("a response was not received whole");
}

void receive_phase(benchmark::State &state, const Workload *w) {
  const std::vector<std::vector<uint8_t>> chunks = chunks_of(*w);
  // One untimed trial proves that the chunks decode, because the timed runs discard the status of
  // receive_run().
  if (chunks.empty() || receive_run(chunks) != ACFG_OK) {
    state.SkipWithError("the response does not reassemble and decode");
    return;
  }
  uint64_t body_bytes = 0;
  // Each chunk carries its own header, so the headers are subtracted to count body bytes alone, as
  // in the other phases.
  for (const auto &c : chunks) body_bytes += c.size() - ACFG_RSP_CHUNK_HDR_SIZE;
  auto once = [&] { benchmark::DoNotOptimize(receive_run(chunks)); };
  const uint32_t batch = batch_size(once, 1u << 16);
  timed(state, *w, body_bytes, batch, [&] {
    return time_ns([&] {
      for (uint32_t i = 0; i < batch; ++i) once();
    });
  });
}

void add(const char *phase, const char *name, void (*fn)(benchmark::State &, const Workload *),
         const Workload &w) {
  register_named(phase, name, fn, w);
}

}  // namespace

// The address of w is stored and only used when the benchmarks run, so w must still exist, at the
// same place, by then. Manual time is required because timed() reports through SetIterationTime().
void register_named(const char *group, const char *tail,
                    void (*fn)(benchmark::State &, const Workload *), const Workload &w, int runs) {
  char name[160];
  // A name longer than 159 characters is cut short rather than overflowing the buffer.
  std::snprintf(name, sizeof name, "%s/%s", group, tail);
  benchmark::RegisterBenchmark(name, fn, &w)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(runs);
}

void register_phases(const Workload &w) {
  const char *const name = w.name.c_str();
  add("build", name, build_phase, w);
  add("size", name, size_phase, w);
  add("encode", name, encode_phase, w);
  add("respond_discard", name, respond_discard_phase, w);
  add("respond_process", name, respond_process_phase, w);
  add("receive", name, receive_phase, w);
}

void register_growth(const Workload &w, const char *family, uint32_t count) {
  struct Phase {
    const char *name;
    void (*fn)(benchmark::State &, const Workload *);
  };
  static constexpr Phase kPhases[] = {{"build", build_phase},
                                      {"passes", passes_phase},
                                      {"respond_discard", respond_discard_phase},
                                      {"receive", receive_phase}};
  char group[64], tail[16];
  // The count becomes the last part of the name: family "elements" with 1000 gives
  // "growth_elements/build/1000" for the first phase. Even the largest uint32_t has 10 digits and
  // fits.
  std::snprintf(tail, sizeof tail, "%u", count);
  for (const Phase &p : kPhases) {
    std::snprintf(group, sizeof group, "growth_%s/%s", family, p.name);
    register_named(group, tail, p.fn, w, kRatioRuns);
  }
}

}  // namespace acfg_bench
