// A service's runtime status, asked of a system manager in a child process.
#include <cerrno>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "acfg/runtime.h"
#include "platform/msg.h"
#include "platform/sysm.h"
#include "service/sysm_fixture.h"

namespace {

using acfg_test::SysmReply;
using acfg_test::SysmServer;

// A runtime record whose every byte tells its offset, with the status word set.
std::vector<uint8_t> record(uint32_t status_word, std::size_t size = 128) {
  // Offsets past 127 wrap: byte 0 is 0x80, byte 127 is 0xFF and byte 128 is 0x00 again.
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0x80 + i);
  // The status word takes bytes 4 to 7, so a record shorter than 8 bytes has no room for it and
  // keeps the plain pattern.
  if (size >= 8) std::memcpy(bytes.data() + 4, &status_word, sizeof status_word);
  return bytes;
}

// The 0xEE fill makes an untouched record recognizable: its status reads 0xEEEEEEEE, which none of
// the scripted records carries.
acfg_srv_runtime_info filled_info() {
  acfg_srv_runtime_info info;
  std::memset(&info, 0xEE, sizeof info);
  return info;
}

class RuntimeTest : public testing::Test {
 protected:
  // The timeout outlives a test, so the 100 set by the failure test is taken back here.
  void TearDown() override { sysm_timeout_default_set(0); }
};

TEST_F(RuntimeTest, AsksTheSystemManagerAndPassesTheRecordThrough) {
  SysmServer sysm(ACFG_SYSM_SAP, {SysmReply::answer(record(0x3))});
  acfg_srv_runtime_info info = filled_info();
  EXPECT_EQ(acfg_srv_runtime_info_get(0x1234, &info), 0u);
  const std::vector<uint8_t> expected = record(0x3);
  EXPECT_EQ(std::memcmp(&info, expected.data(), sizeof info), 0);
  EXPECT_EQ(info.status, 0x3u);

  // This read blocks until the child has written the request or exited, and the child writes only
  // after sending its replies, so it belongs after the call under test.
  const auto got = sysm.received();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->opcode, 7654u);
  EXPECT_EQ(got->size, sizeof(sysm_request));
  EXPECT_EQ(got->request.id, 0x1234u);
  EXPECT_EQ(got->request.mode, 1u);
  EXPECT_EQ(got->request.node, 0u);
  EXPECT_STREQ(got->request.name, "");
  EXPECT_STREQ(got->request.detail, "");
}

TEST_F(RuntimeTest, ConfigurationIsDoneWhenBitOneOfTheStatusWordIsSet) {
  const struct {
    uint32_t word;
    uint8_t done;
  } cases[] = {{0x3, 1}, {0x1, 1}, {0x2, 0}, {0x0, 0}, {0xFFFFFFFE, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    // A server answers one request and exits, so each case starts its own; the destructor reaps it
    // before the next one opens the same SAP.
    SysmServer sysm(ACFG_SYSM_SAP, {SysmReply::answer(record(c.word))});
    uint8_t done = 0xAA;
    EXPECT_EQ(acfg_srv_cfg_done_status_get(7, &done), 0u);
    EXPECT_EQ(done, c.done);
  }
}

TEST_F(RuntimeTest, AStatusOfTheSystemManagerIsPassedOnAndNothingWritten) {
  {
    SysmServer sysm(ACFG_SYSM_SAP, {SysmReply::refusal(5)});
    acfg_srv_runtime_info info = filled_info();
    EXPECT_EQ(acfg_srv_runtime_info_get(7, &info), 5u);
    EXPECT_EQ(info.status, 0xEEEEEEEEu);
  }
  SysmServer sysm(ACFG_SYSM_SAP, {SysmReply::refusal(5)});
  uint8_t done = 0xAA;
  EXPECT_EQ(acfg_srv_cfg_done_status_get(7, &done), 5u);
  EXPECT_EQ(done, 0xAA);
}

// The record is fixed at 128 bytes; a reply of another length fills what it can.
TEST_F(RuntimeTest, AReplyOfAnotherLengthFillsOnlyWhatItHolds) {
  for (const std::size_t size : {0u, 3u, 8u, 127u, 200u}) {
    SCOPED_TRACE(size);
    SysmServer sysm(ACFG_SYSM_SAP, {SysmReply::answer(record(0x1, size))});
    acfg_srv_runtime_info info = filled_info();
    EXPECT_EQ(acfg_srv_runtime_info_get(7, &info), 0u);
    std::vector<uint8_t> expected = record(0x1, size);
    // The resize works both ways: 200 bytes are cut to the record's size, and 3 bytes become 80 81
    // 82 followed by zeros. The getter must therefore clear the tail, as leftover 0xEE bytes would
    // fail the comparison.
    expected.resize(sizeof info, 0);
    EXPECT_EQ(std::memcmp(&info, expected.data(), sizeof info), 0);
  }
}

// Replies of an earlier exchange, or of another request, are no answer to this one.
TEST_F(RuntimeTest, WaitsPastMessagesThatAreNotItsReply) {
  // Both decoys carry status word 0 and the real reply 1, so taking either decoy would leave done
  // at 0.
  SysmReply stale = SysmReply::answer(record(0x0));
  stale.stale = true;
  SysmReply other_request = SysmReply::answer(record(0x0));
  other_request.opcode = SYSM_OPC_RUNTIME_INFO + 1;
  SysmServer sysm(ACFG_SYSM_SAP, {stale, other_request, SysmReply::answer(record(0x1))});
  uint8_t done = 0;
  EXPECT_EQ(acfg_srv_cfg_done_status_get(7, &done), 0u);
  EXPECT_EQ(done, 1);
}

TEST_F(RuntimeTest, FailuresOfTheExchangeCarryTheErrorNumber) {
  sysm_timeout_default_set(100);
  acfg_srv_runtime_info info = filled_info();
  // Nobody at the system manager's SAP.
  EXPECT_EQ(acfg_srv_runtime_info_get(7, &info), acfg_status_from_errno(ECONNREFUSED));
  {
    // A system manager that never answers.
    msg_handle_t *silent = msg_open(ACFG_SYSM_SAP);
    // The open handle keeps the SAP occupied while nothing reads from it, so the request is
    // delivered and the wait runs out: 0x6E is 110, ETIMEDOUT.
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(acfg_srv_runtime_info_get(7, &info), 0x805F006Eu);
    uint8_t done = 0xAA;
    EXPECT_EQ(acfg_srv_cfg_done_status_get(7, &done), 0x805F006Eu);
    EXPECT_EQ(done, 0xAA);
    msg_close(silent);
  }
  {
    // A reply too short to carry its header.
    SysmReply cut = SysmReply::answer({});
    cut.cut_to = 6;
    SysmServer sysm(ACFG_SYSM_SAP, {cut});
    EXPECT_EQ(acfg_srv_runtime_info_get(7, &info), acfg_status_from_errno(EBADMSG));
  }
  // The record was filled once at the top, so this one check covers all three failures above.
  EXPECT_EQ(info.status, 0xEEEEEEEEu);
  // No server is left at this point, so an attempted exchange would give the ECONNREFUSED status
  // instead of ACFG_E_INVALID.
  EXPECT_EQ(acfg_srv_runtime_info_get(7, nullptr), ACFG_E_INVALID);
  EXPECT_EQ(acfg_srv_cfg_done_status_get(7, nullptr), ACFG_E_INVALID);
}

}  // namespace
