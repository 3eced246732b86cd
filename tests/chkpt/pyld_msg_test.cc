// Framing of the checkpoint client's TLV messages: the 16-bit length bound and the first
// failure of a build ending it.
#include "chkpt/pyld_msg.h"

#include "chkpt/chkpt_fixture.h"
#include "platform/buf.h"

namespace chkpt_test {
namespace {

using PyldMsgTest = ChkptTest;

// Adds 4-byte records until the record area holds `bytes` bytes (a multiple of 8).
void fill(acfg::PyldMsgBuilder &msg, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes / 8; ++i) msg.add_u32(1, i);
}

TEST_F(PyldMsgTest, RecordAreaUpToTheLengthFieldsLimitIsSent) {
  acfg::PyldMsgBuilder msg;
  fill(msg, 65528);
  ASSERT_EQ(msg.send(client_, ACFG_CHKPT_SAP, 1, &arg_, nullptr), 0u);
  MsgPtr m = sent();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(msg_payload_size(m.get()), 65530u);
  EXPECT_EQ(records_of(m.get()).size(), 65528u / 8);
}

TEST_F(PyldMsgTest, RecordAreaBeyondTheLengthFieldIsRefused) {
  acfg::PyldMsgBuilder msg;
  fill(msg, 65536);
  EXPECT_EQ(msg.send(client_, ACFG_CHKPT_SAP, 1, &arg_, nullptr), ACFG_E_INVALID);
  EXPECT_TRUE(nothing_sent());
}

TEST_F(PyldMsgTest, FirstFailedAddEndsTheBuild) {
  buf_alloc_fault_set(1);  // the first block, and no growth beyond it
  acfg::PyldMsgBuilder msg;
  fill(msg, 4096);
  buf_alloc_fault_clear();
  msg.add_text(4, "late", 63);  // would succeed, but the build has ended
  EXPECT_EQ(msg.send(client_, ACFG_CHKPT_SAP, 1, &arg_, nullptr), BUF_E_NOMEM);
  EXPECT_TRUE(nothing_sent());
}

TEST(ChkptTextTest, Bounds) {
  struct Case {
    const char *text;
    size_t max;
    bool may_be_empty;
    bool fits;
  };
  const Case cases[] = {
      {"abc", 3, false, true}, {"abcd", 3, false, false}, {"", 3, false, false},
      {"", 3, true, true},     {nullptr, 3, true, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(acfg::chkpt_text_fits(c.text, c.max, c.may_be_empty), c.fits)
        << (c.text ? c.text : "(null)") << " max " << c.max;
  }
}

}  // namespace
}  // namespace chkpt_test
