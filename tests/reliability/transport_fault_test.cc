// Transport faults between a requester and a service in a process of its own: a send that
// fails on any chunk, a requester that goes away mid-stream or was never there, a
// generator that stays silent, messages that are not generation requests, requests cut
// short, and a stray message in the middle of an answer. Each fault gives its documented
// status on its side, and the service answers the next request correctly.
#include <gtest/gtest.h>

#include <cerrno>

#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "reliability/forked_service.h"

namespace acfg_test {
namespace {

constexpr uint32_t kServiceSap = 4100;
constexpr uint32_t kRequesterSap = 4101;
constexpr uint32_t kStrangerSap = 4102;
constexpr uint32_t kNobodySap = 4199;

// Text sizes whose bodies take three chunks, and more than the transport can hold in
// flight towards one receiver (so that the service is still sending when it goes away).
constexpr uint32_t kThreeChunks = 2 * ACFG_RSP_CHUNK_MAX + 20000;
constexpr uint32_t kManyChunks = 3u * 1024u * 1024u;

// Long enough for a message that is already on its way; short, since none is expected.
constexpr int kQuietMs = 200;

class TransportFaultTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(service_.stop(), 0) << "the service did not end cleanly"; }

  Report report() {
    const std::optional<Report> r = service_.next_report();
    EXPECT_TRUE(r.has_value()) << "the service sent no report";
    return r.value_or(Report{-2, -2, 0, 0});
  }

  // The service answers a request of every size class in full, after whatever came before.
  void expect_service_answers(Requester &requester) {
    for (const uint32_t size : {0u, 100u, kThreeChunks}) {
      const Order order{++sequence_, size};
      ASSERT_EQ(requester.request(kServiceSap, order), 0);
      expect_answer(requester.collect(30000), order);
      const Report r = report();
      EXPECT_EQ(r.process_result, 0);
      EXPECT_EQ(r.respond_status, ACFG_OK);
    }
  }

  ForkedService service_{kServiceSap};  // forked before any handle of the test is opened
  uint32_t sequence_ = 1000;
};

class SendFailureTest : public TransportFaultTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(SendFailureTest, AnswerStopsAtTheFailedChunkAndTheNextIsWhole) {
  const uint32_t after = GetParam();
  Requester requester(kRequesterSap);
  const SendFault fault{after, ENOBUFS};
  ASSERT_EQ(requester.send(kServiceSap, kOpcArmSendFault, &fault, sizeof fault), 0);
  EXPECT_EQ(report().process_result, -1);

  ASSERT_EQ(requester.request(kServiceSap, Order{1, kThreeChunks}), 0);
  const Report failed = report();
  EXPECT_EQ(failed.process_result, 0);
  EXPECT_EQ(failed.responded, 1);
  EXPECT_EQ(failed.respond_status, acfg_status_from_errno(ENOBUFS));

  // Everything the service sent is on the requester's side by now.
  const Collected cut = requester.collect(kQuietMs);
  EXPECT_EQ(cut.status, ACFG_E_RSP_INCOMPLETE);
  EXPECT_EQ(cut.chunks, after);
  EXPECT_TRUE(cut.refusals.empty());

  expect_service_answers(requester);
}

INSTANTIATE_TEST_SUITE_P(OnChunk, SendFailureTest, testing::Values(0u, 1u, 2u));

// The answer is handed to the transport whole; when its requester goes, what still waited
// for it is given up, and the service says so once.
TEST_F(TransportFaultTest, RequesterGoneMidStreamEndsTheAnswer) {
  {
    Requester leaving(kRequesterSap);
    ASSERT_EQ(leaving.request(kServiceSap, Order{1, kManyChunks}), 0);
    msg_t *first = msg_recv(leaving.handle(), 30000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(msg_opcode_get(first), ACFG_OPC_RESPONSE);
    msg_free(first);
    const Report handed = report();
    EXPECT_EQ(handed.responded, 1);
    EXPECT_EQ(handed.respond_status, ACFG_OK);
  }

  Requester returning(kRequesterSap);
  expect_service_answers(returning);
  const std::string said = service_.diagnostics();
  const std::string gone = "for SAP " + std::to_string(kRequesterSap) + ": its receiver has gone";
  EXPECT_NE(said.find(gone), std::string::npos) << said;
  EXPECT_EQ(said.find(gone), said.rfind(gone)) << said;
}

TEST_F(TransportFaultTest, ReplySapWithNobodyFailsTheFirstChunk) {
  Requester requester(kRequesterSap);
  ASSERT_EQ(requester.request(kServiceSap, Order{1, kThreeChunks}, kNobodySap), 0);
  EXPECT_EQ(report().respond_status, acfg_status_from_errno(ECONNREFUSED));
  EXPECT_EQ(requester.collect(kQuietMs).chunks, 0u);
  expect_service_answers(requester);
}

TEST_F(TransportFaultTest, SilentGeneratorLeavesTheRequesterIncomplete) {
  Requester requester(kRequesterSap);
  ASSERT_EQ(requester.request(kServiceSap, Order{1, 100, Order::kSilent}), 0);
  const Report silent = report();
  EXPECT_EQ(silent.process_result, 0);
  EXPECT_EQ(silent.responded, 0);

  const Collected nothing = requester.collect(kQuietMs);
  EXPECT_EQ(nothing.status, ACFG_E_RSP_INCOMPLETE);
  EXPECT_EQ(nothing.chunks, 0u);
  // No late answer to the silent request shows up among the next ones.
  expect_service_answers(requester);
}

TEST_F(TransportFaultTest, OtherOpcodesAreLeftToTheServiceAndNotAnswered) {
  Requester requester(kRequesterSap);
  // A request payload under each opcode: only the opcode tells a request.
  acfg_req_payload payload{};
  payload.reply_sap = kRequesterSap;
  payload.cfg_type = 1;
  for (const uint32_t opcode :
       {ACFG_OPC_RESPONSE, ACFG_OPC_REQUEST - 1, kOpcServiceOwn, 0u, 0xFFFFFFFFu}) {
    ASSERT_EQ(requester.send(kServiceSap, opcode, &payload, sizeof payload), 0);
    const Report r = report();
    EXPECT_EQ(r.process_result, -1) << "opcode " << opcode;
    EXPECT_EQ(r.responded, 0) << "opcode " << opcode;
  }
  EXPECT_EQ(requester.collect(kQuietMs).chunks, 0u);
  expect_service_answers(requester);
}

// Payloads that end before the reply SAP get nothing back; shorter ones than the fixed
// part read the fields they do not hold as 0.
TEST_F(TransportFaultTest, RequestsCutShortAreHandledSafely) {
  Requester requester(kRequesterSap);
  const Order asked{7, 100};
  for (const uint32_t size : {1u, 3u}) {
    ASSERT_EQ(requester.request(kServiceSap, asked, 0, size), 0);
    EXPECT_EQ(report().respond_status, ACFG_E_INVALID) << size << " bytes";
    EXPECT_EQ(requester.collect(kQuietMs).chunks, 0u) << size << " bytes";
  }
  // display_type ends at 1052, comp_id at 1064.
  const struct {
    uint32_t size;
    Order read_as;
  } cuts[] = {{4, {0, 0}}, {1052, {0, 100}}, {ACFG_REQ_FIXED_SIZE - 1, asked}};
  for (const auto &cut : cuts) {
    ASSERT_EQ(requester.request(kServiceSap, asked, 0, cut.size), 0);
    expect_answer(requester.collect(30000), cut.read_as);
    EXPECT_EQ(report().respond_status, ACFG_OK) << cut.size << " bytes";
  }
  expect_service_answers(requester);
}

TEST_F(TransportFaultTest, StrayMessageMidStreamIsRefusedAndTheAnswerCompletes) {
  Requester requester(kRequesterSap);
  Requester stranger(kStrangerSap);
  const Order order{1, kManyChunks};
  ASSERT_EQ(requester.request(kServiceSap, order), 0);
  // The service cannot send the whole answer before the requester reads: the stray lands
  // behind some of its chunks.
  const uint32_t stray = 0;
  ASSERT_EQ(stranger.send(kRequesterSap, ACFG_OPC_REQUEST, &stray, sizeof stray), 0);
  const Collected collected = requester.collect(30000);
  expect_answer(collected, order);
  EXPECT_EQ(collected.refusals, std::vector<uint32_t>{ACFG_E_RSP_OPCODE});
  EXPECT_EQ(report().respond_status, ACFG_OK);
}

}  // namespace
}  // namespace acfg_test
