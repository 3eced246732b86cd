// Response transmission: chunking of bodies at and around the chunk limit, the headers
// written in place, addressing, send failure, and the requester's reassembly of what
// was sent.
//
// This program stands between the library and two of its callees: msg_send, to record
// every message as it leaves (header, data, addressing and options), and the size pass,
// to widen the bound by a chosen slack. Records take multiples of 4 bytes, so only slack
// beyond what the records take can give a body of any size, such as 51201 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "platform/msg.h"
#include "support/diag_capture.h"
#include "support/received_body.h"
#include "support/seams.h"
#include "support/traces.h"
#include "support/tree_builder.h"

namespace {

struct Sent {
  uint32_t node, sap, opcode;
  acfg_test::Bytes data;
  bool transport_arg_null, reply_to_null;
  std::vector<uint32_t> options;
};

std::vector<Sent> sent;
uint32_t bound_slack = 0;

}  // namespace

extern "C" ACFG_TEST_INTERPOSE int msg_send(msg_handle_t *handle, uint32_t node, uint32_t sap,
                                            uint32_t opcode, const void *data, uint32_t length,
                                            void *transport_arg, const msg_t *reply_to,
                                            const uint32_t *options) {
  static const auto real = acfg_test::next_definition<decltype(&msg_send)>("msg_send");
  const auto *bytes = static_cast<const uint8_t *>(data);
  sent.push_back({node, sap, opcode, acfg_test::Bytes(bytes, bytes + length),
                  transport_arg == nullptr, reply_to == nullptr,
                  options != nullptr
                      ? std::vector<uint32_t>(options, options + MSG_SEND_OPTIONS_WORDS)
                      : std::vector<uint32_t>()});
  return real(handle, node, sap, opcode, data, length, transport_arg, reply_to, options);
}

extern "C" ACFG_TEST_INTERPOSE uint32_t acfg_service_info_tlv_size_get(acfg_service_info *hdl) {
  static const auto real = acfg_test::next_definition<decltype(&acfg_service_info_tlv_size_get)>(
      "acfg_service_info_tlv_size_get");
  return real(hdl) + bound_slack;
}

namespace acfg_test {
namespace {

constexpr uint32_t kServiceSap = 3001;
constexpr uint32_t kReplySap = 3002;
constexpr uint32_t kRequestSapField = 3003;  // the request's own sap field, never used here

uint32_t header_word(const Sent &s, size_t offset) {
  return word_at(&s.data[offset]);
}

// A tree whose body is exactly total bytes: one element whose text fills the records
// to total rounded down to 4, and slack for the rest. 8 bytes is the empty tree.
Tree tree_of_body_size(uint32_t total) {
  Tree tree = tree_new();
  bound_slack = total & 3;
  if (total < 8 + 28 + 12) return tree;
  const uint32_t text_len = (total & ~3u) - 8 - 28 - 9;
  std::string text(text_len, ' ');
  for (uint32_t i = 0; i < text_len; ++i) text[i] = static_cast<char>('a' + i % 23);
  g_string_append(elem_add(tree.get(), 5, 1)->text, text.c_str());
  return tree;
}

// The body the tree should give: what the encoder writes, zeros up to total.
Bytes expected_body(uint32_t total) {
  Tree tree = tree_of_body_size(total);
  Bytes body = body_encode(tree.get());
  body.resize(total, 0);
  return body;
}

class RespondTest : public testing::Test {
 protected:
  void SetUp() override {
    trace_start();
    sent.clear();
    bound_slack = 0;
    service_ = msg_open(kServiceSap);
    requester_ = msg_open(kReplySap);
    ASSERT_NE(service_, nullptr);
    ASSERT_NE(requester_, nullptr);
    request_ = request_with_payload(3072);
  }
  void TearDown() override {
    msg_free(request_);
    msg_close(requester_);
    msg_close(service_);
    trace_stop();
    bound_slack = 0;
  }

  // A request from a third SAP whose payload names kReplySap, cut to size bytes.
  static msg_t *request_with_payload(uint32_t size) {
    Bytes payload(3072, 0);
    set(payload, 0, kReplySap);
    set(payload, 1068, kRequestSapField);
    return msg_create(ACFG_OPC_REQUEST, kRequestSapField, payload.data(), size);
  }

  static void set(Bytes &b, size_t offset, uint32_t value) { std::memcpy(&b[offset], &value, 4); }

  Bytes received_body() { return acfg_test::received_body(requester_); }

  size_t messages_waiting() {
    size_t n = 0;
    while (msg_t *m = msg_recv(requester_, 0)) {
      ++n;
      msg_free(m);
    }
    return n;
  }

  msg_handle_t *service_ = nullptr;
  msg_handle_t *requester_ = nullptr;
  msg_t *request_ = nullptr;
};

struct SizeCase {
  uint32_t total;
  std::vector<uint32_t> chunks;
};

void PrintTo(const SizeCase &c, std::ostream *os) {
  *os << "T=" << c.total;
}

class ChunkingTest : public RespondTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(ChunkingTest, BodyGoesOutInChunksBehindTheirHeaders) {
  const SizeCase &c = GetParam();
  Tree tree = tree_of_body_size(c.total);
  ASSERT_EQ(acfg_respond(tree.release(), service_, request_), ACFG_OK);

  ASSERT_EQ(sent.size(), c.chunks.size());
  const Bytes body = expected_body(c.total);
  std::vector<std::string> expected_traces = {"ACFG: Sending Configuration. Response size = " +
                                              std::to_string(c.total)};
  uint32_t offset = 0;
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    const Sent &s = sent[i];
    const uint32_t chunk = c.chunks[i];
    EXPECT_EQ(s.node, MSG_NODE_LOCAL);
    EXPECT_EQ(s.sap, kReplySap);
    EXPECT_EQ(s.opcode, ACFG_OPC_RESPONSE);
    EXPECT_TRUE(s.transport_arg_null && s.reply_to_null);
    std::vector<uint32_t> options(MSG_SEND_OPTIONS_WORDS, 0);
    options[0] = 1;
    EXPECT_EQ(s.options, options);
    ASSERT_EQ(s.data.size(), chunk + ACFG_RSP_CHUNK_HDR_SIZE);
    EXPECT_EQ(s.data[0], i + 1 == sent.size() ? 1 : 0);
    EXPECT_EQ(header_word(s, 4), c.total);
    EXPECT_EQ(header_word(s, 8), kServiceSap);
    EXPECT_EQ(header_word(s, 12), chunk);
    EXPECT_TRUE(
        std::equal(s.data.begin() + ACFG_RSP_CHUNK_HDR_SIZE, s.data.end(), body.begin() + offset));
    offset += chunk;
    expected_traces.push_back("ACFG: Sending Data. Payload size = " + std::to_string(chunk));
  }
  EXPECT_EQ(offset, c.total);
  EXPECT_EQ(received_body(), body);

  EXPECT_EQ(traces(), expected_traces);
}

INSTANTIATE_TEST_SUITE_P(Respond, ChunkingTest,
                         testing::Values(SizeCase{8, {8}}, SizeCase{51200, {51200}},
                                         SizeCase{51201, {51200, 1}},
                                         SizeCase{102401, {51200, 51200, 1}}));

TEST_F(RespondTest, EmptyTreeIsStatusAndZeroLengthWord) {
  Tree tree = tree_new();
  acfg_set_response_status(tree.get(), 9);
  acfg_set_response_status(tree.get(), 5);  // the last value counts
  ASSERT_EQ(acfg_respond(tree.release(), service_, request_), ACFG_OK);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data,
            (Bytes{1, 0, 0, 0, 8, 0, 0, 0, 0xB9, 0x0B, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
}

// The second chunk's data is body byte 51200 on, although its header went over body bytes
// 51184 to 51199 of the first chunk once that was sent.
TEST_F(RespondTest, SecondChunkStartsWithBodyByte51200) {
  Tree tree = tree_of_body_size(102401);
  acfg_set_response_status(tree.get(), 5);
  const Bytes body = [] {
    Tree twin = tree_of_body_size(102401);
    acfg_set_response_status(twin.get(), 5);
    Bytes b = body_encode(twin.get());
    b.resize(102401, 0);
    return b;
  }();
  ASSERT_EQ(acfg_respond(tree.release(), service_, request_), ACFG_OK);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(word_at(&sent[0].data[16]), 5u);
  EXPECT_EQ(Bytes(sent[0].data.end() - 16, sent[0].data.end()),
            Bytes(body.begin() + 51184, body.begin() + 51200));
  EXPECT_EQ(Bytes(sent[1].data.begin() + 16, sent[1].data.begin() + 32),
            Bytes(body.begin() + 51200, body.begin() + 51216));
}

TEST_F(RespondTest, FailedSendEndsTheAnswerWithTheErrorNumber) {
  Tree tree = tree_of_body_size(102401);
  msg_send_fault_set(service_, 1, 11);
  EXPECT_EQ(acfg_respond(tree.release(), service_, request_), 0x805F000Bu);
  EXPECT_EQ(sent.size(), 2u);         // the second chunk was tried, the third never
  EXPECT_EQ(messages_waiting(), 1u);  // the first chunk arrived
  const std::vector<std::string> texts = traces();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "ACFG: Unable to send data. Errno = 11");
}

// A payload too short to name the requester is never read past: it is refused before
// anything is sized or encoded (a body too large for any buffer makes no difference),
// nothing is sent, and the tree is released all the same.
TEST_F(RespondTest, RequestWithoutReplySapIsRefusedBeforeEncoding) {
  for (const uint32_t size : {0u, 3u}) {
    SCOPED_TRACE(size);
    msg_t *short_request = request_with_payload(size);
    Tree tree = tree_of_body_size(100);
    bound_slack = 0x7FFFFFF0u;
    trace_start();
    EXPECT_EQ(acfg_respond(tree.release(), service_, short_request), ACFG_E_INVALID);
    EXPECT_EQ(traces(), std::vector<std::string>{"ACFG: Request payload without reply SAP (" +
                                                 std::to_string(size) + " bytes)"});
    msg_free(short_request);
  }
  Tree tree = tree_of_body_size(100);
  EXPECT_EQ(acfg_respond(tree.release(), service_, nullptr), ACFG_E_INVALID);
  EXPECT_TRUE(sent.empty());
}

// Without a tree (acfg_hdl_init could not make one) nothing is sent.
TEST_F(RespondTest, NullTreeIsRefused) {
  acfg_set_response_status(nullptr, 5);
  EXPECT_EQ(acfg_respond(nullptr, service_, request_), ACFG_E_INVALID);
  EXPECT_TRUE(sent.empty());
}

// A body larger than requesters accept is refused before anything is allocated or sent,
// named by its status and by one line with its size and the limit; the tree is released.
TEST_F(RespondTest, BodyAboveTheLimitIsRefusedAndNamed) {
  struct Case {
    uint32_t slack;
    const char *size;
  };
  // The tree's body is 100 bytes; the slack widens the bound to just past the limit, and to
  // a size no buffer could hold.
  const Case cases[] = {{ACFG_RSP_BODY_MAX - 100 + 1, "67108865"}, {0x7FFFFFF0u, "2147483732"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    Tree tree = tree_of_body_size(100);
    bound_slack = c.slack;
    DiagCapture diag;
    EXPECT_EQ(acfg_respond(tree.release(), service_, request_), ACFG_E_TOO_LARGE);
    EXPECT_EQ(diag.err(), std::string("acfg: the answer to a request on SAP 3001 is not sent: its "
                                      "body of ") +
                              c.size +
                              " bytes is larger than the 67108864 bytes (64 MiB) that a "
                              "requester accepts (ACFG_E_TOO_LARGE)\n");
    EXPECT_TRUE(sent.empty());
  }
  EXPECT_STREQ(acfg_status_name(ACFG_E_TOO_LARGE), "ACFG_E_TOO_LARGE");
}

}  // namespace
}  // namespace acfg_test
