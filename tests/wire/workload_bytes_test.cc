// The benchmark workloads' answers, byte for byte: the body that the size and encoding
// passes write, every chunk that acfg_respond() sends, and every trace recorded while the
// tree is built and answered, each folded into a digest and compared with the digests of
// the code as it stood before the answer path was reworked for speed. Any change to the
// passes, the sending or the release that alters a byte, a chunk or a trace fails here.
// Each workload is answered by a full and by an owned tree (acfg_owned_hdl_init), whose
// configurations must agree entry order aside.
//
// The workloads are the benchmarks' own (bench/workload.cc), so that what the benchmarks
// time is what this checks. Body and chunks are checked with the library tracing, when the
// walkers write the records, and without, when the encoding pass replays the plan of the
// size pass. The records are 32-bit words, so both ABIs send the same
// bytes, except for the rendered workload: a command message holds address-wide words
// (its magic word among them), so its messages, and the records that carry them, are
// longer on a 64-bit ABI.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "acfg/encode.h"
#include "acfg/respond.h"
#include "fixtures.h"
#include "platform/dbg.h"
#include "support/decoded_config.h"
#include "support/traces.h"
#include "workload.h"

namespace {

// FNV-1a, 64 bits.
class Digest {
 public:
  void add(const void *data, size_t n) {
    const auto *bytes = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ bytes[i]) * 0x100000001B3ull;
  }
  void add_sized(const void *data, size_t n) {
    const uint64_t size = n;
    add(&size, sizeof size);
    add(data, n);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

Digest trace_digest;

}  // namespace

// Every history event the library records passes through here on its way to the debug
// facility.
extern "C" __attribute__((visibility("default"))) void dbg_hist_event(uint32_t event,
                                                                      uint32_t length,
                                                                      const void *record) {
  trace_digest.add(&event, sizeof event);
  trace_digest.add_sized(record, length);
}

namespace acfg_test {
namespace {

struct Expected {
  const char *workload;
  uint64_t body_bytes;
  uint64_t body;    // digest of the body the passes write
  uint64_t chunks;  // digest of every chunk payload acfg_respond() sends, in order
  uint64_t traces;  // digest of every trace of building and answering, in order
};

constexpr Expected kExpected[] = {
    {"one_element", 64, 0x534f37a844c85a1bull, 0xf23ec265660a09d6ull, 0x19606793065c4ea2ull},
    {"interfaces_48", 9288, 0x7eef8710f11f1ed5ull, 0xd6c9ad3333a0360cull, 0x3706c8eb4e613947ull},
    {"interfaces_1000", 194424, 0x899674fb9194a710ull, 0x6f652c0f0036b269ull,
     0x2e92fe5066c0f609ull},
    {"interfaces_10000", 1954232, 0x44826c146c0829acull, 0xcb6b5ee6d864e70bull,
     0x24a754fb2bafb510ull},
    {"vlans_4094", 716524, 0x9376ceb846884422ull, 0xa4ab8b984c9dfee7ull, 0xe798e544abf50691ull},
    {"dependencies_100", 13456, 0xf4e85e453e7248ull, 0x5c0174a76f9fbb95ull, 0xa04a3f1360e69d88ull},
    {"dependencies_1000", 135116, 0x4ffd79dfd8b78c4dull, 0x8408849a43e6b56full,
     0xb6d25438a0432826ull},
    {"dependencies_10000", 1356972, 0x68f9a299d3981d7full, 0x81e41677177d2e9eull,
     0x2545d92465ca09b6ull},
    {"snmp_200_traps_2000_keys", 478912, 0x97958498a199697full, 0x5425daac77194766ull,
     0x7e4daef65d69db0full},
#if UINTPTR_MAX == 0xFFFFFFFFu
    {"rendered_1000x8", 852488, 0x45cd3235433bd25dull, 0xf913b3e59c3a3ed7ull,
     0xaa3b67a983b78fe2ull},
#else
    {"rendered_1000x8", 856488, 0x56ef996e5683a7c8ull, 0xc809f32bfdd12ca7ull,
     0x887e50f208a23632ull},
#endif
    {"interfaces_10000x20x200B", 40960008, 0x7e238469e9e19f24ull, 0xee650c9fa2605fdaull,
     0x72525bba3cc36f70ull},
};

// The same workloads built as owned trees (acfg_owned_hdl_init) send the same records,
// each table's entries in the order they were first added, and their passes trace
// nothing where the full tree's walkers trace table entries. So the owned answers of the
// workloads with keyed sections (the VLANs, the SNMP keys) have digests of their own,
// the same on both ABIs; every other owned answer must be the full tree's, byte for byte
// and trace for trace.
constexpr Expected kOwnedKeyed[] = {
    {"vlans_4094", 716524, 0x3960c39265b1e9d6ull, 0x7f14bb6972070ebbull, 0xf270e6441b5e930cull},
    {"snmp_200_traps_2000_keys", 478912, 0x484d818bef20c9efull, 0x8561af81c83d75aaull,
     0x6a54ab751d9397e9ull},
};

// One workload's digests and the kind of tree they were taken of.
struct Case {
  Expected expected;
  acfg_bench::TreeKind kind;
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Expected &e : kExpected) all.push_back({e, acfg_bench::TreeKind::kFull});
  for (const Expected &e : kExpected) {
    Case owned{e, acfg_bench::TreeKind::kOwned};
    for (const Expected &keyed : kOwnedKeyed)
      if (std::string(keyed.workload) == e.workload) owned.expected = keyed;
    all.push_back(owned);
  }
  return all;
}

void PrintTo(const Case &c, std::ostream *os) {
  *os << c.expected.workload << acfg_bench::tree_kind_suffix(c.kind);
}

// The workloads, made on first use: making the largest takes seconds, which listing the
// tests must not wait for.
const std::vector<acfg_bench::Workload> &workloads() {
  static const std::vector<acfg_bench::Workload> all = acfg_bench::standard_workloads();
  return all;
}

const acfg_bench::Workload *workload_named(const std::string &name) {
  for (const acfg_bench::Workload &w : workloads())
    if (w.name == name) return &w;
  return nullptr;
}

// Every workload of the benchmarks has its digests here, for every kind of tree.
TEST(WorkloadBytes, EveryWorkloadHasDigests) {
  std::vector<std::string> recorded, made;
  for (const Case &c : cases())
    recorded.push_back(std::string(c.expected.workload) + acfg_bench::tree_kind_suffix(c.kind));
  for (const acfg_bench::TreeKind kind : acfg_bench::tree_kinds())
    for (const acfg_bench::Workload &w : workloads())
      made.push_back(w.name + acfg_bench::tree_kind_suffix(kind));
  EXPECT_EQ(recorded, made);
}

// An owned tree's answer carries the configuration of the full tree's, entry order aside.
TEST(WorkloadBytes, OwnedAnswersCarryTheFullTreesConfiguration) {
  for (const acfg_bench::Workload &w : workloads()) {
    SCOPED_TRACE(w.name);
    std::string configs[2];
    for (const acfg_bench::TreeKind kind :
         {acfg_bench::TreeKind::kFull, acfg_bench::TreeKind::kOwned}) {
      acfg_service_info *hdl = acfg_bench::tree_build(w, kind);
      configs[kind == acfg_bench::TreeKind::kOwned] =
          config_of(acfg_bench::body_of(hdl), Entries::kSorted);
      acfg_service_info_cleanup(hdl);
    }
    EXPECT_EQ(configs[1], configs[0]);
  }
}

class WorkloadBytesTest : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { trace_stop(); }
};

TEST_P(WorkloadBytesTest, AnswerIsUnchanged) {
  const Expected &expected = GetParam().expected;
  const acfg_bench::TreeKind kind = GetParam().kind;
  const acfg_bench::Workload *w = workload_named(expected.workload);
  ASSERT_NE(w, nullptr) << "no workload " << expected.workload;

  for (const bool traced : {false, true}) {
    SCOPED_TRACE(traced ? "tracing" : "not tracing");
    traced ? static_cast<void>(trace_start()) : trace_stop();
    acfg_service_info *hdl = acfg_bench::tree_build(*w, kind);
    const std::vector<uint8_t> body = acfg_bench::body_of(hdl);
    acfg_service_info_cleanup(hdl);
    Digest body_digest;
    body_digest.add(body.data(), body.size());

    trace_digest = Digest();
    const std::vector<std::vector<uint8_t>> chunks = acfg_bench::chunks_of(*w, kind);
    ASSERT_FALSE(chunks.empty());
    Digest chunk_digest;
    for (const std::vector<uint8_t> &c : chunks) chunk_digest.add_sized(c.data(), c.size());

    EXPECT_EQ(body.size(), expected.body_bytes);
    EXPECT_EQ(body_digest.value(), expected.body) << std::hex << body_digest.value();
    EXPECT_EQ(chunk_digest.value(), expected.chunks) << std::hex << chunk_digest.value();
    if (traced) {
      EXPECT_EQ(trace_digest.value(), expected.traces) << std::hex << trace_digest.value();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bench, WorkloadBytesTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case> &p) {
                           return std::string(p.param.expected.workload) +
                                  acfg_bench::tree_kind_suffix(p.param.kind);
                         });

}  // namespace
}  // namespace acfg_test
