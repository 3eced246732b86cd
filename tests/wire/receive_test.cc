// Receiving side: reassembly of chunk streams and decoding of bodies, with the faults a
// peer's stream can have (shrunk lengths, flipped bytes, cut or reordered streams).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "support/diag_capture.h"
#include "support/tree_builder.h"

namespace acfg_test {
namespace {

using Stream = std::vector<Bytes>;

// Stands in the header of every message that stream_of makes. StreamGivesBackTheBody expects it
// back, and SapChanges puts kSap + 1 in the last chunk.
constexpr uint32_t kSap = 77;

// Copies the word in host byte order at any alignment. The caller must see to it that offset + 4
// stays within b, since nothing here checks it.
void set_word(Bytes &b, size_t offset, uint32_t value) {
  std::memcpy(&b[offset], &value, 4);
}

// The messages that carry body: header and at most ACFG_RSP_CHUNK_MAX body bytes each.
Stream stream_of(const Bytes &body) {
  Stream stream;
  // An empty body gives no message at all, since the loop never runs.
  for (size_t at = 0; at < body.size(); at += ACFG_RSP_CHUNK_MAX) {
    const size_t n = std::min<size_t>(ACFG_RSP_CHUNK_MAX, body.size() - at);
    Bytes m(ACFG_RSP_CHUNK_HDR_SIZE);
    // True only where this piece reaches the end of the body. The other header bytes not set here,
    // padding included, are zero from the vector's construction.
    m[0] = at + n == body.size();
    // The total is repeated in each message, so a test that wants a consistent wrong total has to
    // change all of them.
    set_word(m, 4, static_cast<uint32_t>(body.size()));
    set_word(m, 8, kSap);
    set_word(m, 12, static_cast<uint32_t>(n));
    m.insert(m.end(), body.begin() + at, body.begin() + at + n);
    stream.push_back(m);
  }
  return stream;
}

// i * 7 alone repeats every 256 bytes. The i / 251 term breaks that period (byte 0 is 0, byte 256
// is 1), so pieces put together at a wrong offset show up in a comparison.
Bytes pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return b;
}

// Gives each test a fresh reassembly record with limit 0, which lets body_ through, and frees
// whatever the test left in it.
class ReasmTest : public testing::Test {
 protected:
  void SetUp() override { acfg_rsp_reasm_init(&r_, 0); }
  void TearDown() override { acfg_rsp_reasm_cleanup(&r_); }

  uint32_t add(const Bytes &m, uint32_t opcode = ACFG_OPC_RESPONSE) {
    return acfg_rsp_reasm_chunk_add(&r_, opcode, m.data(), static_cast<uint32_t>(m.size()));
  }

  // Feeds the stream; the index of the first refused chunk and its status, or
  // {stream size, 0}.
  std::pair<size_t, uint32_t> feed(const Stream &stream) {
    // Stops at the first refusal, so the chunks after it are never offered. A test that wants to
    // go on after a fault calls add itself.
    for (size_t i = 0; i < stream.size(); ++i)
      if (const uint32_t status = add(stream[i]); status != ACFG_OK) return {i, status};
    return {stream.size(), ACFG_OK};
  }

  // Copies the bytes out, so the result does not depend on the record's buffer. It expects a
  // complete stream; where a refusal is expected, use body_status.
  Bytes body() {
    const uint8_t *data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(acfg_rsp_reasm_body_get(&r_, &data, &size), ACFG_OK);
    return data != nullptr ? Bytes(data, data + size) : Bytes();
  }

  uint32_t body_status() {
    const uint8_t *data = nullptr;
    uint32_t size = 0;
    return acfg_rsp_reasm_body_get(&r_, &data, &size);
  }

  acfg_rsp_reasm r_{};
  // Two full chunks and a shorter one of 17600 bytes, so index 0 is the first chunk, 1 a middle
  // one and 2 the last. The fault table relies on these positions.
  const Bytes body_ = pattern(2 * ACFG_RSP_CHUNK_MAX + 17600);
};

TEST_F(ReasmTest, StreamGivesBackTheBody) {
  const Stream stream = stream_of(body_);
  ASSERT_EQ(stream.size(), 3u);
  // Up to the last chunk the body is withheld, even though every chunk so far was accepted.
  for (size_t i = 0; i + 1 < stream.size(); ++i) {
    ASSERT_EQ(add(stream[i]), ACFG_OK);
    EXPECT_EQ(body_status(), ACFG_E_RSP_INCOMPLETE);
  }
  ASSERT_EQ(add(stream.back()), ACFG_OK);
  EXPECT_EQ(body(), body_);
  EXPECT_EQ(acfg_rsp_reasm_sap_get(&r_), kSap);
}

TEST_F(ReasmTest, OtherMessagesAreRefusedAndLeaveTheStream) {
  Stream stream = stream_of(body_);
  ASSERT_EQ(add(stream[0]), ACFG_OK);
  // This is the very chunk that is due next, so the opcode is the only reason to refuse it. Unlike
  // a faulty chunk, it does not end the stream: the same bytes are taken on the next line.
  EXPECT_EQ(add(stream[1], ACFG_OPC_REQUEST), ACFG_E_RSP_OPCODE);
  ASSERT_EQ(feed({stream[1], stream[2]}).second, ACFG_OK);
  EXPECT_EQ(body(), body_);
}

// A surplus chunk is refused, but a finished stream does not turn into a failed one: the body can
// still be fetched.
TEST_F(ReasmTest, ChunkAfterTheLastIsRefusedAndTheBodyStays) {
  const Stream stream = stream_of(body_);
  ASSERT_EQ(feed(stream).second, ACFG_OK);
  EXPECT_EQ(add(stream[2]), ACFG_E_RSP_ORDER);
  EXPECT_EQ(body(), body_);
}

TEST_F(ReasmTest, CutStreamIsIncomplete) {
  Stream stream = stream_of(body_);
  stream.pop_back();
  // Each chunk that did arrive is good, so feeding reports nothing. Only asking for the body tells
  // that the end is missing.
  ASSERT_EQ(feed(stream).second, ACFG_OK);
  EXPECT_EQ(body_status(), ACFG_E_RSP_INCOMPLETE);
}

TEST_F(ReasmTest, FirstFaultEndsTheStream) {
  Stream stream = stream_of(body_);
  stream[1][0] = 1;  // is_last too early
  EXPECT_EQ(feed(stream), std::make_pair(size_t{1}, uint32_t{ACFG_E_RSP_ORDER}));
  // The chunk is now as it should be, yet it is still refused: the first fault's status sticks,
  // both for later chunks and for the body.
  stream[1][0] = 0;
  EXPECT_EQ(add(stream[1]), ACFG_E_RSP_ORDER);
  EXPECT_EQ(body_status(), ACFG_E_RSP_ORDER);
}

TEST_F(ReasmTest, TotalAboveTheLimitIsRefusedBeforeAllocating) {
  acfg_rsp_reasm limited;
  // One byte less than the body needs. The total stands in the first header, so the first chunk is
  // already enough to refuse the stream.
  acfg_rsp_reasm_init(&limited, static_cast<uint32_t>(body_.size() - 1));
  const Bytes first = stream_of(body_)[0];
  EXPECT_EQ(acfg_rsp_reasm_chunk_add(&limited, ACFG_OPC_RESPONSE, first.data(),
                                     static_cast<uint32_t>(first.size())),
            ACFG_E_RSP_TOO_LARGE);
  // A null body shows that no buffer was made for the announced total.
  EXPECT_EQ(limited.body, nullptr);
  acfg_rsp_reasm_cleanup(&limited);
}

// The limit is the largest body taken: one of exactly that size comes through whole.
TEST_F(ReasmTest, BodyAtTheLimitIsAccepted) {
  // Replaces the limit that SetUp gave. No chunk has been added yet, so the second init drops no
  // buffer.
  acfg_rsp_reasm_init(&r_, static_cast<uint32_t>(body_.size()));
  ASSERT_EQ(feed(stream_of(body_)), std::make_pair(stream_of(body_).size(), uint32_t{ACFG_OK}));
  EXPECT_EQ(body(), body_);
}

// After cleanup the record takes a new response from its start, with the same limit.
TEST_F(ReasmTest, CleanupReadiesTheRecordForTheNextResponse) {
  const Stream stream = stream_of(body_);
  ASSERT_EQ(feed(stream).second, ACFG_OK);
  acfg_rsp_reasm_cleanup(&r_);
  // The old body is gone and the record is back to waiting for chunks, not left as complete.
  EXPECT_EQ(body_status(), ACFG_E_RSP_INCOMPLETE);
  const Bytes small = pattern(100);
  ASSERT_EQ(feed(stream_of(small)).second, ACFG_OK);
  EXPECT_EQ(body(), small);
}

// No chunk has been added here, so a null out-parameter is reported as invalid before the stream
// is found incomplete.
TEST_F(ReasmTest, NullArgumentsAreInvalid) {
  const uint8_t *data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(acfg_rsp_reasm_chunk_add(nullptr, ACFG_OPC_RESPONSE, body_.data(), 100),
            ACFG_E_INVALID);
  EXPECT_EQ(acfg_rsp_reasm_body_get(nullptr, &data, &size), ACFG_E_INVALID);
  EXPECT_EQ(acfg_rsp_reasm_body_get(&r_, nullptr, &size), ACFG_E_INVALID);
  EXPECT_EQ(acfg_rsp_reasm_body_get(&r_, &data, nullptr), ACFG_E_INVALID);
}

// A null payload with a size counts as a message too short for its header, not as an invalid
// argument.
TEST_F(ReasmTest, NullPayloadIsTruncated) {
  EXPECT_EQ(acfg_rsp_reasm_chunk_add(&r_, ACFG_OPC_RESPONSE, nullptr, 100), ACFG_E_RSP_TRUNCATED);
}

// One way to spoil a good stream, and the answer expected to it.
struct StreamFault {
  const char *name;
  // Edits the messages of stream_of(body_) in place, or replaces the stream.
  std::function<void(Stream &)> corrupt;
  // Index of the chunk that must be refused; those before it must be accepted.
  size_t refused_chunk;
  // Expected both from the refused chunk and from asking for the body afterwards.
  uint32_t status;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const StreamFault &f, std::ostream *os) {
  *os << f.name;
}

class StreamFaultTest : public ReasmTest, public testing::WithParamInterface<StreamFault> {};

TEST_P(StreamFaultTest, FaultyChunkIsRefused) {
  Stream stream = stream_of(body_);
  // TotalBelowHead sends a body of 7 bytes, one short of the status and length words that a body
  // starts with.
  GetParam().corrupt(stream);
  EXPECT_EQ(feed(stream), std::make_pair(GetParam().refused_chunk, GetParam().status));
  EXPECT_EQ(body_status(), GetParam().status);
}

// Offsets in a message: is_last 0, total_size 4, sap 8, chunk_size 12.
INSTANTIATE_TEST_SUITE_P(
    Reasm, StreamFaultTest,
    testing::Values(
        StreamFault{"ShortHeader", [](Stream &s) { s[0].resize(15); }, 0, ACFG_E_RSP_TRUNCATED},
        StreamFault{"CutChunk", [](Stream &s) { s[1].pop_back(); }, 1, ACFG_E_RSP_TRUNCATED},
        StreamFault{"LongerThanChunk", [](Stream &s) { s[1].push_back(0); }, 1, ACFG_E_RSP_SIZE},
        StreamFault{"ChunkSizeShrunk", [](Stream &s) { set_word(s[1], 12, 51199); }, 1,
                    ACFG_E_RSP_SIZE},
        StreamFault{"ZeroChunk", [](Stream &s) { set_word(s[0], 12, 0); }, 0, ACFG_E_RSP_SIZE},
        StreamFault{"ChunkAboveMax",
                    [](Stream &s) {
                      // The message grows by a byte along with its chunk_size, so the two agree
                      // and only the maximum is broken. Without the extra byte the chunk would be
                      // cut as well.
                      set_word(s[0], 12, ACFG_RSP_CHUNK_MAX + 1);
                      s[0].push_back(0);
                    },
                    0, ACFG_E_RSP_SIZE},
        StreamFault{"TotalBelowHead", [](Stream &s) { s = stream_of(pattern(7)); }, 0,
                    ACFG_E_RSP_SIZE},
        StreamFault{"TotalChanges", [](Stream &s) { s[1][5] ^= 0x01; }, 1, ACFG_E_RSP_SIZE},
        StreamFault{"ChunkPastTotal",
                    [](Stream &s) {
                      // All headers get the same total, so this is not the TotalChanges case. One
                      // full chunk fits in 100000 bytes and two do not, hence the refusal at index
                      // 1.
                      for (Bytes &m : s) set_word(m, 4, 100000);
                    },
                    1, ACFG_E_RSP_SIZE},
        StreamFault{"LastFlagEarly", [](Stream &s) { s[0][0] = 1; }, 0, ACFG_E_RSP_ORDER},
        StreamFault{"LastFlagMissing", [](Stream &s) { s[2][0] = 0; }, 2, ACFG_E_RSP_ORDER},
        StreamFault{"LastFlagNotBoolean", [](Stream &s) { s[2][0] = 2; }, 2, ACFG_E_RSP_ORDER},
        StreamFault{"LastChunkFirst",
                    [](Stream &s) { std::rotate(s.begin(), s.end() - 1, s.end()); }, 0,
                    ACFG_E_RSP_ORDER},
        StreamFault{"SapChanges", [](Stream &s) { set_word(s[2], 8, kSap + 1); }, 2,
                    ACFG_E_RSP_ORDER}),
    [](const testing::TestParamInfo<StreamFault> &p) { return p.param.name; });

TEST_F(ReasmTest, PaddingIsNotRead) {
  Stream stream = stream_of(body_);
  // Bytes 1 to 3 lie between the one-byte is_last and total_size. Taking the flag as a whole word
  // would make these streams fail.
  for (Bytes &m : stream) m[1] = m[2] = m[3] = 0xEE;
  ASSERT_EQ(feed(stream).second, ACFG_OK);
  EXPECT_EQ(body(), body_);
}

// ---- Decoding -------------------------------------------------------------------------

// One element with every kind of record: header 0, dependency 1, text 2, text entry 3-4,
// key string 5-6, key 7-9.
Bytes sample_body() {
  // The fault table below names records by their index in this body. Adding, removing or
  // reordering content here shifts those indexes.
  Tree tree = tree_new();
  acfg_elem_info *e = elem_add(tree.get(), 5, 1);
  acfg_elem_dependency_add(tree.get(), 1, 30, 2);
  // The value is 'a', 'b', NUL; TextWithoutNul overwrites the NUL at value byte 2.
  g_string_append(e->text, "ab");
  text_entry_add(e, 9, "if");
  keystr_add(e, "k", "t");
  key_add(e, "vlan 10\n", 10, "");
  return body_encode(tree.get());
}

// Returns the status and checks on the way that a result is handed out exactly when the status is
// ACFG_OK. After a failure d is null, so the cleanup call relies on null being accepted.
uint32_t decode(const Bytes &body, uint32_t *fault) {
  acfg_rsp_decoded *d = nullptr;
  const uint32_t status =
      acfg_rsp_body_decode(body.data(), static_cast<uint32_t>(body.size()), &d, fault);
  EXPECT_EQ(status == ACFG_OK, d != nullptr);
  acfg_rsp_decoded_cleanup(d);
  return status;
}

TEST(Decode, SampleBodyDecodes) {
  const Bytes body = sample_body();
  // The count that the indexes 0 to 9 in the fault table rest on.
  ASSERT_EQ(raw_records(body).size(), 10u);
  uint32_t fault = 0;
  EXPECT_EQ(decode(body, &fault), ACFG_OK);
}

// Bytes past the records that the length word counts belong to no record.
TEST(Decode, BytesAfterTheRecordsAreNotRead) {
  Bytes body = sample_body();
  // Looks like a key record with an impossible length, so reading it would make the decoding fail.
  // The body's size covers these bytes, its length word does not.
  body.insert(body.end(), {7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  acfg_rsp_decoded *d = nullptr;
  uint32_t fault = 0;
  ASSERT_EQ(acfg_rsp_body_decode(body.data(), static_cast<uint32_t>(body.size()), &d, &fault),
            ACFG_OK);
  EXPECT_EQ(d->elem_count, 1u);
  EXPECT_EQ(d->elems[0].key_count, 1u);
  acfg_rsp_decoded_cleanup(d);
}

TEST(Decode, EmptyBodyHasNoElements) {
  // Status 3 and no record bytes: the smallest body there is. The status is passed on as data and
  // does not make the decoding fail.
  const Bytes body = words({3, 0});
  acfg_rsp_decoded *d = nullptr;
  uint32_t fault = 0;
  ASSERT_EQ(acfg_rsp_body_decode(body.data(), 8, &d, &fault), ACFG_OK);
  EXPECT_EQ(d->status, 3u);
  EXPECT_EQ(d->elem_count, 0u);
  acfg_rsp_decoded_cleanup(d);
}

TEST(Decode, NullArgumentsAreInvalid) {
  // The same body shape decodes in the test above, so in each call the null is the only reason to
  // refuse.
  const Bytes body = words({0, 0});
  acfg_rsp_decoded *d = nullptr;
  uint32_t fault = 0;
  EXPECT_EQ(acfg_rsp_body_decode(nullptr, 8, &d, &fault), ACFG_E_INVALID);
  EXPECT_EQ(acfg_rsp_body_decode(body.data(), 8, nullptr, &fault), ACFG_E_INVALID);
  EXPECT_EQ(acfg_rsp_body_decode(body.data(), 8, &d, nullptr), ACFG_E_INVALID);
}

struct BodyFault {
  const char *name;
  // Gets the records as they lay in the intact body, so it can find a record by index whatever it
  // has already changed.
  std::function<void(Bytes &, const std::vector<RawRecord> &)> corrupt;
  uint32_t status;
  int fault_record;       // index of the record at fault, or -1
  uint32_t fault_offset;  // the offset when no record is at fault
};

void PrintTo(const BodyFault &f, std::ostream *os) {
  *os << f.name;
}

class BodyFaultTest : public testing::TestWithParam<BodyFault> {};

TEST_P(BodyFaultTest, FaultIsReportedAtItsOffset) {
  const BodyFault &f = GetParam();
  Bytes body = sample_body();
  // Must run before corrupt: the offsets expected below are those of the intact layout, and a
  // spoiled body may no longer split into records.
  const std::vector<RawRecord> records = raw_records(body);
  f.corrupt(body, records);
  // A value that no case expects, so a decoder that leaves the offset unwritten is caught even
  // where 0 is the right answer.
  uint32_t fault = 0xFFFFFFFFu;
  EXPECT_EQ(decode(body, &fault), f.status);
  EXPECT_EQ(fault, f.fault_record >= 0 ? records[f.fault_record].offset : f.fault_offset);
}

// Helpers on the record at index i: its type word, its length word, a byte of its value.
auto type_of = [](Bytes &b, const std::vector<RawRecord> &r, int i, uint32_t t) {
  set_word(b, r[i].offset, t);
};
// Changes only what the record claims. Its bytes stay, so a wrong length also moves the place
// where the next record is looked for, unless it rounds up to the same number of words.
auto length_of = [](Bytes &b, const std::vector<RawRecord> &r, int i, uint32_t n) {
  set_word(b, r[i].offset + 4, n);
};

// The true length word is size - 8. With size - 7 it counts a byte too many and is itself at
// fault, at offset 4; with size - 12 the area ends inside record 9, which is blamed instead.
// Header length 17 and index length 3 round up to the same room as the right 20 and 4, so the
// following records stay in place and only a check of the exact length finds them.
INSTANTIATE_TEST_SUITE_P(
    Decode, BodyFaultTest,
    testing::Values(
        BodyFault{"CutHead", [](Bytes &b, auto &) { b.resize(7); }, ACFG_E_RSP_TRUNCATED, -1, 0},
        BodyFault{"LengthWordPastBody",
                  [](Bytes &b, auto &) { set_word(b, 4, static_cast<uint32_t>(b.size() - 7)); },
                  ACFG_E_RSP_MALFORMED, -1, 4},
        BodyFault{"CutStream", [](Bytes &b, auto &) { b.resize(b.size() - 4); },
                  ACFG_E_RSP_MALFORMED, -1, 4},
        BodyFault{"LengthWordShrunk",
                  [](Bytes &b, auto &) { set_word(b, 4, static_cast<uint32_t>(b.size() - 12)); },
                  ACFG_E_RSP_MALFORMED, 9, 0},
        BodyFault{"RecordLengthPastArea", [](Bytes &b, auto &r) { length_of(b, r, 4, 1000); },
                  ACFG_E_RSP_MALFORMED, 4, 0},
        // Header and value would wrap 32 bits to a room of 4 bytes: no record is that long.
        BodyFault{"RecordLengthThatWraps",
                  [](Bytes &b, auto &r) { length_of(b, r, 4, 0xFFFFFFF9u); }, ACFG_E_RSP_MALFORMED,
                  4, 0},
        BodyFault{"UnusedType", [](Bytes &b, auto &r) { type_of(b, r, 4, 4); },
                  ACFG_E_RSP_MALFORMED, 4, 0},
        BodyFault{"UnknownType", [](Bytes &b, auto &r) { type_of(b, r, 6, 8); },
                  ACFG_E_RSP_MALFORMED, 6, 0},
        BodyFault{"FirstIsNoHeader", [](Bytes &b, auto &r) { type_of(b, r, 0, 2); },
                  ACFG_E_RSP_MALFORMED, 0, 0},
        BodyFault{"HeaderLength", [](Bytes &b, auto &r) { length_of(b, r, 0, 17); },
                  ACFG_E_RSP_MALFORMED, 0, 0},
        BodyFault{"DependencyLength", [](Bytes &b, auto &r) { length_of(b, r, 1, 9); },
                  ACFG_E_RSP_MALFORMED, 1, 0},
        BodyFault{"TextWithoutNul", [](Bytes &b, auto &r) { b[r[2].offset + 8 + 2] = 'x'; },
                  ACFG_E_RSP_MALFORMED, 2, 0},
        BodyFault{"IndexLength", [](Bytes &b, auto &r) { length_of(b, r, 3, 3); },
                  ACFG_E_RSP_MALFORMED, 3, 0},
        BodyFault{"KeyStringWithoutText", [](Bytes &b, auto &r) { type_of(b, r, 6, 5); },
                  ACFG_E_RSP_MALFORMED, 6, 0},
        BodyFault{"KeyIdLength", [](Bytes &b, auto &r) { length_of(b, r, 7, 3); },
                  ACFG_E_RSP_MALFORMED, 7, 0},
        BodyFault{"KeyWithoutKeyString", [](Bytes &b, auto &r) { type_of(b, r, 9, 7); },
                  ACFG_E_RSP_MALFORMED, 9, 0},
        BodyFault{"RecordOutOfOrder", [](Bytes &b, auto &r) { type_of(b, r, 5, 1); },
                  ACFG_E_RSP_MALFORMED, 5, 0},
        // Every record is checked whole before any order is checked.
        BodyFault{"CutRecordAfterOneOutOfOrder",
                  [](Bytes &b, auto &r) {
                    // Alone, this change is reported at record 5, as in RecordOutOfOrder.
                    // Expecting 8 shows that the later cut record wins.
                    type_of(b, r, 5, 1);
                    length_of(b, r, 8, 1000);
                  },
                  ACFG_E_RSP_MALFORMED, 8, 0},
        BodyFault{"UnknownTypeAfterOneOutOfOrder",
                  [](Bytes &b, auto &r) {
                    // The same pairing with an unknown type: record 8 is reported although record
                    // 5 comes first.
                    type_of(b, r, 5, 1);
                    type_of(b, r, 8, 9);
                  },
                  ACFG_E_RSP_MALFORMED, 8, 0}),
    [](const testing::TestParamInfo<BodyFault> &p) { return p.param.name; });

// A message entry that the sender refused leaves an interface index without a value.
TEST(Decode, IndexWithoutValueIsAnEntryWithoutData) {
  Tree tree = tree_new();
  acfg_elem_info *e = elem_add(tree.get(), 5, 1);
  message_entry_add(e, 9, nullptr);
  // The key string comes right after the lone index, so the decoder must see that this record is
  // not the entry's value and still keep it.
  keystr_add(e, "k", "t");
  // Has to exist before body_encode, which is where the report is made.
  const acfg_test::DiagCapture quiet;  // the refused entry's report is not under test here
  const Bytes body = body_encode(tree.get());
  acfg_rsp_decoded *d = nullptr;
  uint32_t fault = 0;
  ASSERT_EQ(acfg_rsp_body_decode(body.data(), static_cast<uint32_t>(body.size()), &d, &fault),
            ACFG_OK);
  ASSERT_EQ(d->elems[0].intf_count, 1u);
  EXPECT_EQ(d->elems[0].intfs[0].ifindex, 9u);
  EXPECT_EQ(d->elems[0].intfs[0].kind, ACFG_RSP_INTF_NONE);
  EXPECT_EQ(d->elems[0].intfs[0].data, nullptr);
  EXPECT_EQ(d->elems[0].keystr_count, 1u);
  acfg_rsp_decoded_cleanup(d);
}

// Lists far longer than the body's size suggests: each outgrows the room first reckoned
// for it, and every entry must still reach its element intact.
TEST(Decode, LongListsKeepEveryEntry) {
  // By the record counts in sample_body, an element takes 1 + 300 + 1 + 2 * 120 + 2 * 90 + 3 * 60
  // = 902 records, so the body holds 2706.
  constexpr uint32_t kElems = 3, kDeps = 300, kIntfs = 120, kKeystrs = 90, kKeys = 60;
  Tree tree = tree_new();
  for (uint32_t id = 1; id <= kElems; ++id) {
    acfg_elem_info *e = elem_add(tree.get(), 5, id);
    // dep_uuid carries the id of the owning element and dep_elem_id the entry's number plus 1000,
    // so an entry that ends up in another element or comes twice can be told.
    for (uint32_t i = 0; i < kDeps; ++i)
      ASSERT_EQ(acfg_elem_dependency_add_internal(tree.get(), 5, id, id, 1000 + i, 0), ACFG_OK);
    g_string_append(e->text, std::to_string(id).c_str());
    // From here on each value is made from the same number as its key, which lets the checks below
    // work on an entry without knowing its place in the list.
    for (uint32_t i = 0; i < kIntfs; ++i) text_entry_add(e, i, ("if" + std::to_string(i)).c_str());
    for (uint32_t i = 0; i < kKeystrs; ++i)
      keystr_add(e, ("k" + std::to_string(i)).c_str(), ("t" + std::to_string(i)).c_str());
    for (uint32_t i = 0; i < kKeys; ++i)
      key_add(e, ("key" + std::to_string(i)).c_str(), i, ("l" + std::to_string(i)).c_str());
  }
  const Bytes body = body_encode(tree.get());
  acfg_rsp_decoded *d = nullptr;
  uint32_t fault = 0;
  ASSERT_EQ(acfg_rsp_body_decode(body.data(), static_cast<uint32_t>(body.size()), &d, &fault),
            ACFG_OK);
  ASSERT_EQ(d->elem_count, kElems);
  for (uint32_t n = 0; n < kElems; ++n) {
    const acfg_rsp_elem &e = d->elems[n];
    EXPECT_EQ(std::to_string(e.elem_id), e.text);
    ASSERT_EQ(e.dep_count, kDeps);
    // No order is assumed. With the count equal to kDeps, each number below kDeps and none seen
    // twice, every dependency must be there once.
    std::vector<bool> seen(kDeps);
    for (uint32_t i = 0; i < kDeps; ++i) {
      EXPECT_EQ(e.deps[i].dep_uuid, e.elem_id);
      // Unsigned, so an id below 1000 wraps (999 gives 4294967295) and fails the range check,
      // which has to come before seen is indexed.
      const uint32_t at = e.deps[i].dep_elem_id - 1000;
      ASSERT_LT(at, kDeps);
      EXPECT_FALSE(seen[at]) << "dependency " << at << " twice";
      seen[at] = true;
    }
    ASSERT_EQ(e.intf_count, kIntfs);
    // The text is compared with the entry's own ifindex, not with i, since the list may come in
    // another order than it was filled.
    for (uint32_t i = 0; i < kIntfs; ++i)
      EXPECT_STREQ(static_cast<const char *>(e.intfs[i].data),
                   ("if" + std::to_string(e.intfs[i].ifindex)).c_str());
    ASSERT_EQ(e.keystr_count, kKeystrs);
    // Skipping the first letter of the text leaves the number: "t17" gives "17", which must match
    // the key "k17".
    for (uint32_t i = 0; i < kKeystrs; ++i)
      EXPECT_EQ(std::string("k") + (e.keystrs[i].text + 1), e.keystrs[i].key);
    ASSERT_EQ(e.key_count, kKeys);
    // The id ties both strings together: id 17 must come with key "key17" and lines "l17".
    for (uint32_t i = 0; i < kKeys; ++i) {
      EXPECT_EQ("key" + std::to_string(e.keys[i].id), e.keys[i].key);
      EXPECT_EQ("l" + std::to_string(e.keys[i].id), e.keys[i].lines);
    }
  }
  acfg_rsp_decoded_cleanup(d);
}

}  // namespace
}  // namespace acfg_test
