// The encoder on a command-line library that lays its records out otherwise than
// platform/cli_tlv.h draws them: this one puts the length before the type and aligns
// records to 8 bytes. The library's probe of the layout must see it, and then leave every
// record to tlv32_array_add and every room to tlv32_len_get, whichever way the records are
// written (by the walkers when tracing, from the size pass otherwise).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acfg/encode.h"
#include "platform/cli_tlv.h"
#include "support/diag_capture.h"
#include "support/seams.h"
#include "support/traces.h"
#include "support/tree_builder.h"
#include "util/unaligned.h"

namespace {

constexpr uint32_t kAlign = 8;
int g_adds = 0;  // records the library handed to tlv32_array_add

}  // namespace

extern "C" ACFG_TEST_INTERPOSE uint32_t tlv32_len_get(uint32_t n) {
  return n > UINT32_MAX - (kAlign - 1) ? UINT32_MAX : (n + kAlign - 1) & ~(kAlign - 1);
}

// Length word, type word, value, zero padding to 8.
extern "C" ACFG_TEST_INTERPOSE uint32_t tlv32_array_add(void *array, uint32_t capacity,
                                                        uint32_t type, uint32_t length,
                                                        const void *value, uint32_t flags) {
  using acfg::unaligned::load;
  using acfg::unaligned::store;
  ++g_adds;
  if (array == nullptr || (value == nullptr && length != 0)) return TLV32_E_ARG;
  if (flags != 0) return TLV32_E_FLAGS;
  auto *const length_word = static_cast<unsigned char *>(array);
  const uint32_t used = load(length_word);
  const uint64_t room = (uint64_t{length} + TLV32_HDR_LEN + kAlign - 1) & ~uint64_t{kAlign - 1};
  if (used > capacity) return TLV32_E_ARRAY;
  if (room > capacity - used) return TLV32_E_FULL;
  unsigned char *at = length_word + 4 + used;
  store(at, 0, length);
  store(at, 4, type);
  if (length != 0) std::memcpy(at + 8, value, length);
  std::memset(at + 8 + length, 0, room - 8 - length);
  store(length_word, 0, used + static_cast<uint32_t>(room));
  return TLV32_OK;
}

namespace acfg_test {
namespace {

struct Rec {
  uint32_t type;
  Bytes value;
  bool operator==(const Rec &) const = default;
};

void PrintTo(const Rec &r, std::ostream *os) {
  *os << "{type " << r.type << ", " << r.value.size() << " bytes}";
}

// The records of a body in the layout above.
std::vector<Rec> foreign_records(const Bytes &body) {
  std::vector<Rec> out;
  const uint32_t end = 8 + word_at(&body[4]);
  for (uint32_t at = 8; at + 8 <= end;) {
    const uint32_t length = word_at(&body[at]), type = word_at(&body[at + 4]);
    out.push_back({type, Bytes(&body[at + 8], &body[at + 8] + length)});
    at += (8 + length + kAlign - 1) & ~(kAlign - 1);
  }
  return out;
}

uint32_t room8(uint32_t length) {
  return (length + 8 + kAlign - 1) & ~(kAlign - 1);
}

class ForeignRecordsTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    GetParam() ? static_cast<void>(trace_start()) : trace_stop();
    // One entry per table, so that the records' order is the one below.
    acfg_elem_info *first = elem_add(tree_.get(), 5, 1);
    g_string_append(first->text, "hostname sw\n");
    acfg_elem_intf_dependency_add(tree_.get(), 1, 40);
    text_entry_add(first, 9, "  mtu 9216\n");
    keystr_add(first, "k", "t");
    key_add(first, "vlan 10\n", 10, "");
    acfg_elem_info *second = elem_add(tree_.get(), 5, 2);
    message_entry_add(second, 3, &message_);
  }
  void TearDown() override { trace_stop(); }

  const Bytes message_ = command_message(96);
  Tree tree_ = tree_new();
  const std::vector<Rec> expected_ = {{0, words({5, 2, 0, 0, 1})},
                                      {2, {0}},
                                      {3, words({3})},
                                      {5, message_},
                                      {0, words({5, 1, 0, 0, 0})},
                                      {1, words({223, 40, 0})},
                                      {2, text_value("hostname sw\n")},
                                      {3, words({9})},
                                      {2, text_value("  mtu 9216\n")},
                                      {6, text_value("k")},
                                      {2, text_value("t")},
                                      {7, words({10})},
                                      {7, {0}},
                                      {2, text_value("vlan 10\n")}};
};

TEST_P(ForeignRecordsTest, ThePlatformLaysOutEveryRecord) {
  uint32_t bound = 0;
  for (const Rec &r : expected_) bound += room8(static_cast<uint32_t>(r.value.size()));
  EXPECT_EQ(acfg_service_info_tlv_size_get(tree_.get()), bound);

  Bytes body(8 + bound, 0xA5);
  std::memset(body.data() + 4, 0, 4);
  g_adds = 0;
  const DiagCapture diag;
  acfg_service_info_tlv_add(tree_.get(), body.data() + 4, bound);
  EXPECT_EQ(g_adds, static_cast<int>(expected_.size()));
  EXPECT_EQ(word_at(&body[4]), bound);
  EXPECT_EQ(foreign_records(body), expected_);
  EXPECT_EQ(diag.err(), "");
}

// The platform's refusal of a record that does not fit is reported, and the encoding goes
// on with the records after it.
TEST_P(ForeignRecordsTest, ThePlatformRefusesWhatDoesNotFit) {
  const uint32_t bound = acfg_service_info_tlv_size_get(tree_.get());
  const uint32_t capacity = bound - 1;
  Bytes body(8 + capacity, 0);
  const DiagCapture diag;
  acfg_service_info_tlv_add(tree_.get(), body.data() + 4, capacity);
  std::vector<Rec> fitting = expected_;
  fitting.pop_back();
  EXPECT_EQ(foreign_records(body), fitting);
  EXPECT_EQ(diag.err(), "7c000003");
}

INSTANTIATE_TEST_SUITE_P(Encode, ForeignRecordsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &p) {
                           return std::string(p.param ? "Tracing" : "NotTracing");
                         });

}  // namespace
}  // namespace acfg_test
