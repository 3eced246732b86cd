// Payload TLV codec: building, reading in place, walking, and argument checks.
#include <gtest/gtest.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "acfg/pyld.h"
#include "platform/buf.h"
#include "support/pyld_records.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The value is a std::string so that its size gives the record's length, and an empty one gives a
// record with no value.
struct Rec {
  uint16_t type;
  std::string value;
};

// The payload that the codec builds from recs.
Bytes build(const std::vector<Rec> &recs) {
  std::vector<acfg_test::PyldRec> records;
  for (const Rec &r : recs) records.push_back(acfg_test::pyld_rec(r.type, r.value));
  return acfg_test::pyld_build(records);
}

// A read handle with bytes attached, released at the end of the test.
class Reader {
 public:
  // The values are read in place, so the vector given here must outlive the reader; only its
  // address and size are handed over. An empty vector is not attached at all, because the codec
  // refuses a length of 0, and the handle then simply has no records.
  explicit Reader(const Bytes &bytes) {
    EXPECT_EQ(acfg_pyld_tlv_init(&buf_, ACFG_PYLD_MODE_READ), 0u);
    if (!bytes.empty()) {
      EXPECT_EQ(
          acfg_pyld_tlv_attach_payload(&buf_, bytes.data(), static_cast<uint32_t>(bytes.size())),
          0u);
    }
  }
  // The release status is checked too, so each test that uses a reader also shows that its handle
  // is still in good order after errors or an unfinished walk.
  ~Reader() { EXPECT_EQ(acfg_pyld_tlv_release(&buf_), 0u); }
  acfg_pyld_buf *get() { return &buf_; }

 private:
  acfg_pyld_buf buf_;
};

// Overwrites the length field of the record that starts at `at`, in the codec's own byte
// order, taken from a record that really has that length.
void set_length_field(Bytes &bytes, size_t at, uint16_t length) {
  const Bytes model = build({{0, std::string(length, 'x')}});
  std::memcpy(&bytes[at + 2], &model[2], 2);
}

TEST(PyldTest, RecordsRoundTripInPlace) {
  const Bytes payload = build({{21, "abcd"}, {7, ""}, {4, "name"}});
  ASSERT_EQ(payload.size(), 8u + 4u + 8u) << "a record of length 0 is its 4 header bytes";
  Reader reader(payload);
  struct Want {
    uint16_t type;
    uint16_t length;
    size_t offset;  // of the value within the payload
  };
  // The records take 8, 4 and 8 bytes, so they start at 0, 8 and 12, and their values follow 4
  // header bytes later at 4, 12 and 16. Even the empty record has a value address, which is where
  // the next record starts.
  for (const Want &want : {Want{21, 4, 4}, Want{7, 0, 12}, Want{4, 4, 16}}) {
    // The starting length of 99 makes sure that the 0 of the empty record is really written and
    // not just left over.
    uint16_t type = 0, length = 99;
    const void *value = nullptr;
    ASSERT_EQ(acfg_pyld_tlv_get_next(reader.get(), &type, &length, &value), 0u);
    EXPECT_EQ(type, want.type);
    EXPECT_EQ(length, want.length);
    EXPECT_EQ(value, payload.data() + want.offset) << "the value is read in place";
  }
  uint16_t type, length;
  const void *value;
  // After the last record the walk reports its end as a status of its own, so a loop can tell the
  // end from a record of length 0.
  EXPECT_EQ(acfg_pyld_tlv_get_next(reader.get(), &type, &length, &value), BUF_E_END);
}

TEST(PyldTest, GatheredPayloadIsTheContiguousOne) {
  acfg_pyld_buf buf;
  ASSERT_EQ(acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_BUILD), 0u);
  EXPECT_EQ(buf.mode, ACFG_PYLD_MODE_BUILD);
  ASSERT_EQ(acfg_pyld_tlv_add(&buf, 3, 2, "ab"), 0u);
  const void *data;
  uint32_t size;
  ASSERT_EQ(acfg_pyld_tlv_get_payload(&buf, &data, &size), 0u);
  struct iovec iov[1];
  // Goes in as the room in iov and comes out as the number of pieces used. The single piece must
  // have the same address and size as the contiguous payload, so nothing was copied to gather it.
  uint32_t count = 1;
  ASSERT_EQ(acfg_pyld_tlv_get_payload_iov(&buf, iov, &count), 0u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(iov[0].iov_base, data);
  EXPECT_EQ(iov[0].iov_len, size);
  EXPECT_EQ(acfg_pyld_tlv_release(&buf), 0u);
}

TEST(PyldTest, CountingRecordsRewinds) {
  const Bytes payload = build({{21, "1234"}, {1, "ab"}, {13, "wxyz"}});
  Reader reader(payload);
  uint32_t count = 0;
  // Counting has to walk the records, which moves the read position. The read below returns type
  // 21 only because the position is put back to the start.
  ASSERT_EQ(acfg_pyld_tlv_get_num_tlvs(reader.get(), &count), 0u);
  EXPECT_EQ(count, 3u);
  uint16_t type = 0, length;
  const void *value;
  ASSERT_EQ(acfg_pyld_tlv_get_next(reader.get(), &type, &length, &value), 0u);
  EXPECT_EQ(type, 21) << "the walk starts again at the first record";
}

TEST(PyldTest, CountingAnEmptyPayloadGivesZero) {
  Reader reader({});
  // Starts at 7 so that the result of 0 must have been written by the call. No payload is attached
  // here, and that counts as no records, not as an error.
  uint32_t count = 7;
  EXPECT_EQ(acfg_pyld_tlv_get_num_tlvs(reader.get(), &count), 0u);
  EXPECT_EQ(count, 0u);
}

TEST(PyldTest, SeekingATypeConsumesTheRecordsBefore) {
  const Bytes payload = build({{21, "1234"}, {1, "ab"}, {13, "wxyz"}});
  {
    Reader reader(payload);
    uint16_t length = 0;
    const void *value = nullptr;
    ASSERT_EQ(acfg_pyld_tlv_get_next_of_type(reader.get(), 13, &length, &value), 0u);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::memcmp(value, "wxyz", 4), 0);
    uint16_t type;
    // Type 13 was the last record, and the two in front of it were passed over by the search. They
    // cannot be read any more without going back to the start.
    EXPECT_EQ(acfg_pyld_tlv_get_next(reader.get(), &type, &length, &value), BUF_E_END);
  }
  {
    Reader reader(payload);
    uint16_t length = 0;
    const void *value = nullptr;
    // A fresh reader is used because the search above consumed its payload. Type 7 does not occur,
    // so all three records are read before the end is reported.
    EXPECT_EQ(acfg_pyld_tlv_get_next_of_type(reader.get(), 7, &length, &value), BUF_E_END);
    EXPECT_EQ(length, 4) << "length and value describe the last record read";
    // The last record is "wxyz", so value points 4 bytes before the end. A caller must look at the
    // status first, since length and value look like a match even when none was found.
    EXPECT_EQ(value, payload.data() + payload.size() - 4);
  }
}

// Damaged payloads: the walk ends with the buffer library's status and never reads past
// the attached length.
TEST(PyldTest, DamagedRecordsEndTheWalk) {
  Bytes lying = build({{5, "abcd"}});
  set_length_field(lying, 0, 5);  // one byte more than the payload holds
  {
    Reader reader(lying);
    uint16_t type = 0, length = 0;
    // Stays null, because the value is handed out only after its whole length has been found
    // within the payload. Type and length are already written by then, so they may hold numbers
    // that must not be used.
    const void *value = nullptr;
    EXPECT_EQ(acfg_pyld_tlv_get_next(reader.get(), &type, &length, &value), BUF_E_END);
    EXPECT_EQ(type, 5) << "the fields read before the failure are written";
    EXPECT_EQ(length, 5);
    EXPECT_EQ(value, nullptr);
  }
  Bytes cut = build({{5, "abcd"}, {6, "ef"}});
  // The payload shrinks from 14 bytes to 11: 8 for the first record and 3 of the 4 header bytes of
  // the second.
  cut.resize(cut.size() - 3);  // the second record loses its value and a header byte
  Reader reader(cut);
  uint32_t count = 0;
  // Counting ends quietly at the damage: the status is 0 and the count covers the one whole
  // record. Success here therefore does not prove that the payload is complete.
  EXPECT_EQ(acfg_pyld_tlv_get_num_tlvs(reader.get(), &count), 0u);
  EXPECT_EQ(count, 1u);
}

TEST(PyldTest, BufferFailuresPassThroughUnchanged) {
  acfg_pyld_buf buf;
  ASSERT_EQ(acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_BUILD), 0u);
  // A null value is refused because the length is 3. The status is the buffer library's own code
  // and not one of the codec's, and the same holds for the statuses that follow.
  EXPECT_EQ(acfg_pyld_tlv_add(&buf, 1, 3, nullptr), BUF_E_ARG);
  EXPECT_EQ(acfg_pyld_tlv_set_options(&buf, 12345), BUF_E_OPTION);
  uint16_t type, length;
  const void *value;
  // The handle was opened for building, so reading from it fails by state. The failures leave it
  // fit to be released just below.
  EXPECT_EQ(acfg_pyld_tlv_get_next(&buf, &type, &length, &value), BUF_E_STATE);
  EXPECT_EQ(acfg_pyld_tlv_release(&buf), 0u);
  // Comes after the release, because it starts the same handle anew. The mode is refused, so there
  // is nothing to release afterwards.
  EXPECT_EQ(acfg_pyld_tlv_init(&buf, 2), BUF_E_MODE);
}

TEST(PyldTest, ArgumentChecks) {
  acfg_pyld_buf buf;
  ASSERT_EQ(acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_READ), 0u);
  uint16_t type, length;
  const void *ptr;
  uint32_t u32;
  struct iovec iov[1];
  const unsigned char byte = 0;
  struct Case {
    const char *what;
    uint32_t status;
    uint32_t expected;
  };
  // The calls run while the table is being filled, from top to bottom, and all rows share one read
  // handle with no payload. Each row leaves out one argument, so a wrong status points to a single
  // check. Attaching has a status of its own for its three refusals, a length of 0 included.
  const Case cases[] = {
      {"init", acfg_pyld_tlv_init(nullptr, 1), ACFG_E_PYLD_NULL},
      {"release", acfg_pyld_tlv_release(nullptr), ACFG_E_PYLD_NULL},
      {"payload handle", acfg_pyld_tlv_get_payload(nullptr, &ptr, &u32), ACFG_E_PYLD_NULL},
      {"payload data", acfg_pyld_tlv_get_payload(&buf, nullptr, &u32), ACFG_E_PYLD_NULL},
      {"iov handle", acfg_pyld_tlv_get_payload_iov(nullptr, iov, &u32), ACFG_E_PYLD_NULL},
      {"iov vector", acfg_pyld_tlv_get_payload_iov(&buf, nullptr, &u32), ACFG_E_PYLD_NULL},
      {"iov count", acfg_pyld_tlv_get_payload_iov(&buf, iov, nullptr), ACFG_E_PYLD_NULL},
      {"size null", acfg_pyld_tlv_get_payload_size(nullptr), ACFG_E_PYLD_NULL},
      {"size", acfg_pyld_tlv_get_payload_size(&buf), 0u},
      {"attach handle", acfg_pyld_tlv_attach_payload(nullptr, &byte, 1), ACFG_E_PYLD_ATTACH},
      {"attach data", acfg_pyld_tlv_attach_payload(&buf, nullptr, 1), ACFG_E_PYLD_ATTACH},
      {"attach length", acfg_pyld_tlv_attach_payload(&buf, &byte, 0), ACFG_E_PYLD_ATTACH},
      {"next handle", acfg_pyld_tlv_get_next(nullptr, &type, &length, &ptr), ACFG_E_PYLD_NULL},
      {"next type", acfg_pyld_tlv_get_next(&buf, nullptr, &length, &ptr), ACFG_E_PYLD_NULL},
      {"next length", acfg_pyld_tlv_get_next(&buf, &type, nullptr, &ptr), ACFG_E_PYLD_NULL},
      {"next value", acfg_pyld_tlv_get_next(&buf, &type, &length, nullptr), ACFG_E_PYLD_NULL},
      {"of type handle", acfg_pyld_tlv_get_next_of_type(nullptr, 1, &length, &ptr),
       ACFG_E_PYLD_NULL},
      {"of type length", acfg_pyld_tlv_get_next_of_type(&buf, 1, nullptr, &ptr), ACFG_E_PYLD_NULL},
      {"of type value", acfg_pyld_tlv_get_next_of_type(&buf, 1, &length, nullptr),
       ACFG_E_PYLD_NULL},
      {"count handle", acfg_pyld_tlv_get_num_tlvs(nullptr, &u32), ACFG_E_PYLD_NULL},
      {"count count", acfg_pyld_tlv_get_num_tlvs(&buf, nullptr), ACFG_E_PYLD_NULL},
  };
  // The calls are already done, so this only compares their results. The row's text is added to
  // the message because all rows fail at this same line.
  for (const Case &c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
  EXPECT_EQ(acfg_pyld_tlv_release(&buf), 0u);
}

}  // namespace
