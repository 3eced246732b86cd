// The receiving side: request codes of received messages, and the answer to a request.
#include <cerrno>
#include <vector>

#include "chkpt/chkpt_fixture.h"
#include "platform/buf.h"

namespace chkpt_test {
namespace {

TEST(CsmParseTest, RequestCodes) {
  Bytes lying = framed({u32_rec(21, 1), u32_rec(1, 6)});
  set_framing_length(lying, static_cast<uint16_t>(lying.size() - 1));
  struct Case {
    const char *what;
    Bytes payload;
    uint32_t result;
  };
  const Case cases[] = {
      {"lead record, then the code", framed({u32_rec(21, 1), u32_rec(1, 6)}), 6},
      {"code alone", framed({u32_rec(1, 9)}), 9},
      {"another record first", framed({text_rec(4, "cp"), u32_rec(1, 9)}), ACFG_E_NO_HANDLE},
      {"another record after the lead", framed({u32_rec(21, 1), u32_rec(4, 9)}), ACFG_E_NO_HANDLE},
      {"lead record alone", framed({u32_rec(21, 1)}), BUF_E_END},
      {"short code", framed({{1, {6, 0}}}), ACFG_E_INVALID},
      {"framing claims more than follows", lying, ACFG_E_INVALID},
      {"empty", {}, ACFG_E_INVALID},
      {"no records", framed({}), ACFG_E_PYLD_ATTACH},
  };
  for (const Case &c : cases) {
    MsgPtr m = message_of(c.payload, ACFG_OPC_ROLLBACK_CFGFILE);
    EXPECT_EQ(acfg_csm_parse_rbk_chkpt_message(m.get()), c.result) << c.what;
  }
  EXPECT_EQ(acfg_csm_parse_rbk_chkpt_message(nullptr), ACFG_E_INVALID);
}

// The test's peer handle plays the receiving service: the client's request reaches it, and
// the answer goes back to the client.
using CsmResponseTest = ChkptTest;

TEST_F(CsmResponseTest, AnswersTheSenderOfTheRequest) {
  const Bytes request_body = framed({u32_rec(21, 1), u32_rec(1, 6)});
  ASSERT_EQ(msg_send(client_, MSG_NODE_LOCAL, ACFG_CHKPT_SAP, ACFG_OPC_ROLLBACK_CFGFILE,
                     request_body.data(), static_cast<uint32_t>(request_body.size()), nullptr,
                     nullptr, nullptr),
            0);
  MsgPtr request = sent();
  ASSERT_NE(request, nullptr);
  ASSERT_EQ(acfg_csm_parse_rbk_chkpt_message(request.get()), 6u);
  ASSERT_EQ(acfg_csm_send_response(peer_, request.get(), 0x1234), 0u);
  MsgPtr answer(msg_recv(client_, 1000));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(msg_sender_sap_get(answer.get()), ACFG_CHKPT_SAP);
  const std::vector<Rec> expected = {u32_rec(24, ACFG_CHKPT_RSP_FORMAT), u32_rec(26, 0x1234)};
  EXPECT_EQ(records_of(answer.get()), expected);
}

TEST_F(CsmResponseTest, RefusalsAndFailures) {
  MsgPtr request = message_of(framed({u32_rec(1, 9)}));
  EXPECT_EQ(acfg_csm_send_response(nullptr, request.get(), 0), ACFG_E_BAD_MESSAGE);
  EXPECT_EQ(acfg_csm_send_response(peer_, nullptr, 0), ACFG_E_BAD_MESSAGE);
  msg_send_fault_set(peer_, 0, EPIPE);
  EXPECT_EQ(acfg_csm_send_response(peer_, request.get(), 0), ACFG_E_SEND);
  msg_send_fault_clear(peer_);
  buf_alloc_fault_set(0);
  EXPECT_EQ(acfg_csm_send_response(peer_, request.get(), 0), BUF_E_NOMEM);
  buf_alloc_fault_clear();
}

}  // namespace
}  // namespace chkpt_test
