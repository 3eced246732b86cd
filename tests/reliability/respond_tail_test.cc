// The part of the send buffer that no record takes leaves the process as zeros, whatever
// the heap held: the library's fresh blocks are filled with a pattern first, and the
// size pass is widened so that the bound exceeds what the records take, as it may.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "acfg/elem.h"
#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "platform/msg.h"
#include "support/failalloc.h"
#include "support/msg_ptr.h"

namespace {

uint32_t g_slack = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) uint32_t acfg_service_info_tlv_size_get(
    acfg_service_info *hdl) {
  static const auto real = reinterpret_cast<decltype(&acfg_service_info_tlv_size_get)>(
      dlsym(RTLD_NEXT, "acfg_service_info_tlv_size_get"));
  return real(hdl) + g_slack;
}

namespace {

constexpr uint32_t kServiceSap = 4600;
constexpr uint32_t kReplySap = 4601;

struct TailCase {
  uint32_t text_size;  // of the tree's one element; 0: no element
  uint32_t slack;      // bytes of the bound that no record takes
};

void PrintTo(const TailCase &c, std::ostream *os) {
  *os << c.text_size << " text bytes, slack " << c.slack;
}

class RespondTailTest : public testing::TestWithParam<TailCase> {};

TEST_P(RespondTailTest, UnusedTailGoesOutAsZeros) {
  const TailCase c = GetParam();
  msg_handle_t *service = msg_open(kServiceSap);
  msg_handle_t *requester = msg_open(kReplySap);
  ASSERT_NE(service, nullptr);
  ASSERT_NE(requester, nullptr);
  acfg_req_payload payload{};
  payload.reply_sap = kReplySap;
  const acfg_test::MsgPtr request(
      msg_create(ACFG_OPC_REQUEST, kReplySap, &payload, sizeof payload));

  acfg_service_info *tree = nullptr;
  acfg_hdl_init(&tree);
  ASSERT_NE(tree, nullptr);
  if (c.text_size != 0) {
    ASSERT_EQ(acfg_elem_add(tree, 5, 1, 0), ACFG_OK);
    ASSERT_EQ(acfg_elem_str_add(tree, 1, std::string(c.text_size, 't').c_str()), ACFG_OK);
  }
  g_slack = c.slack;
  failalloc::fill_fresh_blocks(0xA5);
  EXPECT_EQ(acfg_respond(tree, service, request.get()), ACFG_OK);
  failalloc::fill_fresh_blocks(-1);
  g_slack = 0;

  acfg_rsp_reasm reasm;
  acfg_rsp_reasm_init(&reasm, 0);
  while (msg_t *m = msg_recv(requester, 0)) {
    EXPECT_EQ(acfg_rsp_reasm_chunk_add(&reasm, msg_opcode_get(m), msg_payload_get(m),
                                       msg_payload_size(m)),
              ACFG_OK);
    msg_free(m);
  }
  const uint8_t *body = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(acfg_rsp_reasm_body_get(&reasm, &body, &size), ACFG_OK);
  ASSERT_GE(size, c.slack + 8);
  uint32_t used;
  std::memcpy(&used, body + 4, sizeof used);
  EXPECT_EQ(size, 8 + used + c.slack);
  EXPECT_TRUE(std::all_of(body + 8 + used, body + size, [](uint8_t b) { return b == 0; }))
      << "the tail carries bytes that were never written";
  acfg_rsp_reasm_cleanup(&reasm);
  msg_close(requester);
  msg_close(service);
}

// Tails within the one chunk, at the end of a full chunk, across a chunk boundary, and
// behind an empty tree.
INSTANTIATE_TEST_SUITE_P(Respond, RespondTailTest,
                         testing::Values(TailCase{100, 3}, TailCase{100, 1000},
                                         TailCase{51000, 700}, TailCase{60000, 4},
                                         TailCase{0, 51300}),
                         [](const testing::TestParamInfo<TailCase> &param) {
                           return "text" + std::to_string(param.param.text_size) + "_slack" +
                                  std::to_string(param.param.slack);
                         });

}  // namespace
