// Capture files as decode reads them: the record of a partial capture round trips, and a
// record that is cut or lies about its sizes is refused at its byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "capture_file.h"
#include "failure.h"

namespace {

using acfgctl::Asking;
using acfgctl::Outcome;
using acfgctl::ServiceState;

// The chunk stream of an answer with no elements, from service sap.
std::vector<uint8_t> empty_answer(uint32_t sap) {
  const uint32_t words[] = {1, 8, sap, 8, 0, 0};
  std::vector<uint8_t> stream(sizeof words);
  std::memcpy(stream.data(), words, sizeof words);
  return stream;
}

const Asking asked{{{2001, ServiceState::answered, ""},
                    {2002, ServiceState::timed_out, "service 2002 sent no complete answer"},
                    {26, ServiceState::absent, "no service listens at SAP 26"}},
                   true};

// The partial capture of asked: its record, then the stream of 2001.
std::vector<uint8_t> partial_capture() {
  std::vector<uint8_t> bytes = acfgctl::partial_record(asked);
  const std::vector<uint8_t> stream = empty_answer(2001);
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return bytes;
}

void set_word(std::vector<uint8_t> &bytes, std::size_t at, uint32_t word) {
  std::memcpy(bytes.data() + at, &word, sizeof word);
}

TEST(CaptureFile, PartialRecordRoundTrips) {
  const acfgctl::Answers read = acfgctl::read_capture(partial_capture(), false);
  EXPECT_EQ(read.asking.outcomes, asked.outcomes);
  EXPECT_TRUE(read.asking.from_lists);
  ASSERT_EQ(read.responses.size(), 1u);
  EXPECT_EQ(read.responses[0].sap, 2001u);

  // Without a record, every stream is a service that answered.
  const acfgctl::Answers plain = acfgctl::read_capture(empty_answer(70), false);
  EXPECT_EQ(plain.asking.outcomes, std::vector<Outcome>({{70, ServiceState::answered, ""}}));
  EXPECT_FALSE(plain.asking.from_lists);
}

struct Damage {
  const char *name;
  std::function<void(std::vector<uint8_t> &)> change;
  std::string message;
};

void PrintTo(const Damage &d, std::ostream *os) {
  *os << d.name;
}

class DamagedRecord : public testing::TestWithParam<Damage> {};

// The record's entries: 2001 at 24 (12 bytes), 2002 at 36 (12 + 36: its reason of 36
// bytes), 26 at 84 (12 + 28); 124 bytes in all.
TEST_P(DamagedRecord, IsRefusedAtItsByte) {
  std::vector<uint8_t> bytes = partial_capture();
  ASSERT_EQ(acfgctl::partial_record(asked).size(), 124u);
  GetParam().change(bytes);
  try {
    acfgctl::read_capture(bytes, false);
    ADD_FAILURE() << "the damaged capture was read";
  } catch (const acfgctl::Failure &failure) {
    EXPECT_EQ(failure.exit, acfgctl::Exit::bad_stream);
    EXPECT_EQ(std::string(failure.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedRecord,
    testing::Values(
        Damage{"CutInItsHead", [](auto &b) { b.resize(20); },
               "byte 20: capture record: cut short in its head"},
        Damage{"NewerVersion", [](auto &b) { set_word(b, 8, 2); },
               "byte 8: capture record: version 2, which this acfgctl does not read"},
        Damage{"SizePastTheFile", [](auto &b) { set_word(b, 12, 4000); },
               "byte 12: capture record: size 4000 runs past the file of 148 bytes"},
        Damage{"SizeNotAWordMultiple", [](auto &b) { set_word(b, 12, 122); },
               "byte 12: capture record: size 122 is not that of a record"},
        Damage{"MoreEntriesThanItHolds", [](auto &b) { set_word(b, 20, 4); },
               "byte 124: capture record: entry 3 is cut short"},
        Damage{"FewerEntriesThanItHolds", [](auto &b) { set_word(b, 20, 2); },
               "byte 84: capture record: its entries end here, before its size of 124 bytes"},
        Damage{"UnknownState", [](auto &b) { set_word(b, 40, 9); },
               "byte 40: capture record: unknown state 9"},
        Damage{"ReasonPastTheRecord", [](auto &b) { set_word(b, 44, 0xFFFFFFF0u); },
               "byte 44: capture record: reason of 4294967280 bytes runs past the record"},
        Damage{"AnsweredWithoutItsStream", [](auto &b) { b.resize(124); },
               "byte 124: capture record: it names 1 answered service, but 0 streams follow it"}),
    [](const testing::TestParamInfo<Damage> &param) { return std::string(param.param.name); });

}  // namespace
