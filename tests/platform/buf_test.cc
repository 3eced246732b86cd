// I/O buffer stand-in: growth, bounds of reads, handle states and storage failures.
#include <gtest/gtest.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/buf.h"

namespace {

// Drives the buffer functions through handles that the test itself stores. A build handle goes
// through buf_init, writes and buf_get_payload; a read handle goes through buf_init,
// buf_attach_payload and reads. The mode stands in word 0 before buf_init and decides which calls
// the handle accepts afterwards. Refused calls are checked for their code and for leaving payload
// and read position as they were.
struct Handle {
  uint32_t words[BUF_HANDLE_SIZE / 4];
};

const uint32_t kInit[BUF_OPTION_WORDS] = {BUF_OPT_INIT};
const uint32_t kInPlace[BUF_OPTION_WORDS] = {BUF_OPT_IN_PLACE};

class BufTest : public testing::Test {
 protected:
  // A failed ASSERT leaves the test body early, so the injected allocation failure is cleared
  // here, or it would reach the next test.
  void TearDown() override { buf_alloc_fault_clear(); }

  uint32_t init(Handle &h, uint32_t mode) {
    // buf_init takes the mode from word 0, so it is set first; the other words are passed
    // uninitialised.
    h.words[0] = mode;
    return buf_init(&h, kInit);
  }
};

TEST_F(BufTest, BuildsOneContiguousBlockAcrossGrowth) {
  Handle h;
  ASSERT_EQ(init(h, BUF_MODE_BUILD), 0u);
  std::vector<unsigned char> expected;
  for (unsigned i = 0; i < 3000; ++i) {  // far beyond the first block
    // The cast keeps the low 8 bits: i = 37 gives 259, stored as 3. The pattern repeats only after
    // 256 bytes, so a block copied to a wrong offset during growth shows in the comparison.
    const unsigned char byte = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(buf_write_data(&h, &byte, 1), 0u);
    expected.push_back(byte);
  }
  ASSERT_EQ(buf_write_u16(&h, 0x1234), 0u);
  expected.push_back(0x12);  // network byte order
  expected.push_back(0x34);
  const void *data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(buf_get_payload(&h, &data, &size), 0u);
  ASSERT_EQ(size, expected.size());
  EXPECT_EQ(std::memcmp(data, expected.data(), size), 0);
  EXPECT_EQ(h.words[0], BUF_MODE_BUILD) << "word 0 stays the user's";
  EXPECT_EQ(buf_release(&h), 0u);
}

TEST_F(BufTest, EmptyBuildGivesAnAddressAndSizeZero) {
  Handle h;
  ASSERT_EQ(init(h, BUF_MODE_BUILD), 0u);
  const void *data = nullptr;
  // Starts at a value other than 0, so the check below proves that the call stores the size.
  uint32_t size = 99;
  ASSERT_EQ(buf_get_payload(&h, &data, &size), 0u);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  struct iovec iov[2];
  uint32_t count = 2;
  ASSERT_EQ(buf_get_payload_iov(&h, iov, &count), 0u);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(iov[0].iov_base, data);
  EXPECT_EQ(iov[0].iov_len, 0u);
  // count is the room in iov on the way in and the entries used on the way out; even an empty
  // payload needs one entry.
  count = 0;
  EXPECT_EQ(buf_get_payload_iov(&h, iov, &count), BUF_E_ARG);
  EXPECT_EQ(buf_release(&h), 0u);
}

TEST_F(BufTest, RefusedAppendsLeaveThePayloadUnchanged) {
  Handle h;
  ASSERT_EQ(init(h, BUF_MODE_BUILD), 0u);
  const unsigned char abc[3] = {'a', 'b', 'c'};
  ASSERT_EQ(buf_write_data(&h, abc, 3), 0u);
  // One more than 16 bits can hold; cut to 16 bits it would be written as 0.
  EXPECT_EQ(buf_write_u16(&h, 0x10000), BUF_E_ARG);
  EXPECT_EQ(buf_write_data(&h, nullptr, 1), BUF_E_ARG);
  EXPECT_EQ(buf_write_data(&h, nullptr, 0), 0u);
  // abc holds 3 bytes, so the size has to be refused before anything is copied from it.
  EXPECT_EQ(buf_write_data(&h, abc, BUF_SIZE_MAX), BUF_E_FULL);
  buf_alloc_fault_set(0);
  EXPECT_EQ(buf_write_data(&h, abc, 1000), BUF_E_NOMEM);  // needs a bigger block
  buf_alloc_fault_clear();
  const void *data;
  uint32_t size;
  ASSERT_EQ(buf_get_payload(&h, &data, &size), 0u);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(data, abc, 3), 0);
  EXPECT_EQ(buf_release(&h), 0u);
}

TEST_F(BufTest, InitOfABuildHandleFailsWithoutStorage) {
  Handle h;
  buf_alloc_fault_set(0);
  EXPECT_EQ(init(h, BUF_MODE_BUILD), BUF_E_NOMEM);
  buf_alloc_fault_clear();
  EXPECT_EQ(init(h, BUF_MODE_READ), 0u) << "a read handle allocates nothing";
  EXPECT_EQ(buf_release(&h), 0u);
}

TEST_F(BufTest, ReadsStopAtTheAttachedLength) {
  const unsigned char bytes[5] = {0xAB, 0xCD, 'x', 'y', 'z'};
  Handle h;
  ASSERT_EQ(init(h, BUF_MODE_READ), 0u);
  ASSERT_EQ(buf_attach_payload(&h, bytes, 4), 0u);  // the fifth byte is not the payload's
  uint16_t field = 0;
  ASSERT_EQ(buf_read_u16(&h, &field), 0u);
  EXPECT_EQ(field, 0xABCD);
  const void *value = nullptr;
  EXPECT_EQ(buf_read_data(&h, &value, 2), BUF_E_OPTION) << "values are given in place only";
  ASSERT_EQ(buf_set_options(&h, kInPlace), 0u);
  // Two bytes are left, so asking for three fails. The position must not move, as the next read
  // still expects to start at bytes + 2.
  EXPECT_EQ(buf_read_data(&h, &value, 3), BUF_E_END);
  ASSERT_EQ(buf_read_data(&h, &value, 2), 0u);
  EXPECT_EQ(value, bytes + 2) << "no copy";
  EXPECT_EQ(buf_read_u16(&h, &field), BUF_E_END);
  ASSERT_EQ(buf_rewind(&h), 0u);
  ASSERT_EQ(buf_read_u16(&h, &field), 0u);
  EXPECT_EQ(field, 0xABCD);
  EXPECT_EQ(buf_release(&h), 0u);
}

TEST_F(BufTest, OperationsCheckTheHandleState) {
  Handle build, read;
  ASSERT_EQ(init(build, BUF_MODE_BUILD), 0u);
  ASSERT_EQ(init(read, BUF_MODE_READ), 0u);
  const unsigned char byte = 1;
  uint16_t field;
  const void *data;
  uint32_t size;
  EXPECT_EQ(buf_attach_payload(&build, &byte, 1), BUF_E_STATE);
  EXPECT_EQ(buf_read_u16(&build, &field), BUF_E_STATE);
  EXPECT_EQ(buf_rewind(&build), BUF_E_STATE);
  EXPECT_EQ(buf_write_data(&read, &byte, 1), BUF_E_STATE);
  EXPECT_EQ(buf_get_payload(&read, &data, &size), BUF_E_STATE);
  EXPECT_EQ(buf_read_u16(&read, &field), BUF_E_END) << "nothing attached: an empty payload";
  const uint32_t unknown[BUF_OPTION_WORDS] = {5};
  EXPECT_EQ(buf_set_options(&read, unknown), BUF_E_OPTION);
  EXPECT_EQ(buf_release(&build), 0u);
  EXPECT_EQ(buf_release(&read), 0u);
  EXPECT_EQ(buf_release(&build), BUF_E_STATE) << "a second release is refused";
  EXPECT_EQ(buf_write_data(&build, &byte, 1), BUF_E_STATE);
  Handle odd;
  EXPECT_EQ(init(odd, 2), BUF_E_MODE);
  EXPECT_EQ(buf_init(nullptr, kInit), BUF_E_ARG);
  EXPECT_EQ(buf_release(nullptr), BUF_E_ARG);
}

}  // namespace
