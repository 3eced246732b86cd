// Service entry and dispatch, in a program that defines its own generator and its own
// generator table: the library must find and use both through dynamic binding.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "acfg/request.h"
#include "acfg/service.h"
#include "acfg/trace.h"
#include "platform/msg.h"
#include "support/msg_ptr.h"
#include "support/seams.h"

namespace {

struct GenCall {
  msg_handle_t *handle;
  msg_t *msg;
  uintptr_t ctx;
};
std::vector<GenCall> g_calls;

// Calls of two transport operations, counted by the definitions below.
int g_sap_gets = 0;
int g_payload_gets = 0;

}  // namespace

extern "C" {

int32_t acfgcb_cfg_gen(msg_handle_t *handle, msg_t *msg, uintptr_t ctx) {
  g_calls.push_back({handle, msg, ctx});
  return 1234;  // ignored by the library
}

// This program's table: one row per flag value in use, and a SAP held by two rows.
acfg_cfg_cb_entry acfg_cfg_cb_table[] = {
    {1, 500, "f0", "l0", 0}, {2, 502, "f2", "l2", 2}, {3, 503, "f3", "l3", 3},
    {4, 506, "f6", "l6", 6}, {5, 507, "f7", "l7", 7}, {6, 502, "dup", "dup", 6},
};
int32_t acfg_cfg_cb_table_size = 6;

uint32_t msg_sap_get(const msg_handle_t *handle) {
  ++g_sap_gets;
  static const auto real =
      acfg_test::next_definition<uint32_t (*)(const msg_handle_t *)>("msg_sap_get");
  return real(handle);
}

void *msg_payload_get(const msg_t *message) {
  ++g_payload_gets;
  static const auto real = acfg_test::next_definition<void *(*)(const msg_t *)>("msg_payload_get");
  return real(message);
}

}  // extern "C"

namespace {

using acfg_test::MsgPtr;

MsgPtr request(uint32_t opcode, int32_t cfg_type) {
  acfg_req_payload payload{};
  payload.reply_sap = 900;
  payload.cfg_type = cfg_type;
  return MsgPtr(msg_create(opcode, 900, &payload, sizeof payload));
}

class EntryTest : public testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_sap_gets = 0;
    g_payload_gets = 0;
  }
  void TearDown() override {
    acfg_cfg_cb_table_size = 6;
    acfg_trcmux_dbg_elem_set(0);
  }
};

TEST_F(EntryTest, TableRowFlagsDecideWhetherTheGeneratorRuns) {
  struct Case {
    uint32_t sap;
    int32_t cfg_type;
    bool runs;
  } cases[] = {
      {500, 1, true},  {500, 2, true},   // flags 0
      {502, 1, true},  {502, 2, false},  // flags 2 (the first of its two rows)
      {503, 1, true},  {503, 2, true},   // flags 3
      {506, 1, false}, {506, 2, false},  // flags 6
      {507, 1, false}, {507, 2, true},   // flags 7
      {506, 0, true},  {506, 3, true},   // other types always reach it
      {600, 0, true},  {600, 1, true},  {600, 2, true}, {600, 3, true},  // no row
  };
  for (const Case &c : cases) {
    msg_handle_t *handle = msg_open(c.sap);
    ASSERT_NE(handle, nullptr) << c.sap;
    MsgPtr m = request(ACFG_OPC_REQUEST, c.cfg_type);
    g_calls.clear();
    EXPECT_EQ(acfg_process_msg(handle, m.get(), 0x5EED), 0) << c.sap << " type " << c.cfg_type;
    ASSERT_EQ(g_calls.size(), c.runs ? 1u : 0u) << c.sap << " type " << c.cfg_type;
    if (c.runs) {
      EXPECT_EQ(g_calls[0].handle, handle);
      EXPECT_EQ(g_calls[0].msg, m.get());
      EXPECT_EQ(g_calls[0].ctx, 0x5EEDu);
    }
    msg_close(handle);
  }
}

TEST_F(EntryTest, ContextReachesTheGeneratorUnchanged) {
  msg_handle_t *handle = msg_open(600);
  ASSERT_NE(handle, nullptr);
  MsgPtr m = request(ACFG_OPC_REQUEST, 1);
  for (uintptr_t ctx : {uintptr_t{0}, uintptr_t{1}, UINTPTR_MAX, uintptr_t{0x80000000u}})
    EXPECT_EQ(acfg_process_msg(handle, m.get(), ctx), 0);
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].ctx, 0u);
  EXPECT_EQ(g_calls[1].ctx, 1u);
  EXPECT_EQ(g_calls[2].ctx, UINTPTR_MAX);
  EXPECT_EQ(g_calls[3].ctx, 0x80000000u);
  msg_close(handle);
}

TEST_F(EntryTest, OtherOpcodesAreLeftToTheService) {
  msg_handle_t *handle = msg_open(600);
  ASSERT_NE(handle, nullptr);
  for (uint32_t opcode : {ACFG_OPC_RESPONSE, 0u, 7683u}) {
    MsgPtr m = request(opcode, 1);
    EXPECT_EQ(acfg_process_msg(handle, m.get(), 0), -1) << opcode;
  }
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(g_sap_gets, 0);      // the table was not searched
  EXPECT_EQ(g_payload_gets, 0);  // nor the request read
  msg_close(handle);
}

TEST_F(EntryTest, SearchUsesTheProgramsTableAndSize) {
  EXPECT_EQ(acfg_cfg_cb_table_search_by_sap(500), 0);
  EXPECT_EQ(acfg_cfg_cb_table_search_by_sap(502), 1);  // the lower of its two rows
  EXPECT_EQ(acfg_cfg_cb_table_search_by_sap(507), 4);
  EXPECT_EQ(acfg_cfg_cb_table_search_by_sap(118), -1);  // a row of the library's own table
  acfg_cfg_cb_table_size = 3;
  EXPECT_EQ(acfg_cfg_cb_table_search_by_sap(503), 2);
  EXPECT_EQ(acfg_cfg_cb_table_search_by_sap(506), -1);
  acfg_cfg_cb_table_size = 0;
  EXPECT_EQ(acfg_cfg_cb_table_search_by_sap(500), -1);
}

TEST_F(EntryTest, SrvInitAddsTheRequestOptionAndSetsTheDebugElement) {
  msg_handle_t *handle = msg_open(601);
  ASSERT_NE(handle, nullptr);
  struct Case {
    uint32_t before, after;
  } cases[] = {{0x8001, 0x8011}, {0x10010, 0x0010}, {0, 0x10}, {0xFFFF, 0xFFFF}};
  for (const Case &c : cases) {
    msg_options_set(handle, ACFG_OPC_REQUEST, c.before);
    msg_options_set(handle, ACFG_OPC_RESPONSE, 0x8001);
    const uint32_t elem = c.before + 1;
    acfg_srv_init(handle, &elem);
    EXPECT_EQ(msg_options_get(handle, ACFG_OPC_REQUEST), c.after) << std::hex << c.before;
    EXPECT_EQ(msg_options_get(handle, ACFG_OPC_RESPONSE), 0x8001u);
    EXPECT_EQ(acfg_trcmux_dbg_elem, elem);
  }
  acfg_srv_init(handle, nullptr);
  EXPECT_EQ(acfg_trcmux_dbg_elem, 0u);
  msg_close(handle);
}

// The family's argument rule: a null handle sets no option, a null debug element pointer
// means element 0, and a null message is no request.
TEST_F(EntryTest, NullHandleElementOrMessage) {
  const uint32_t elem = 77;
  acfg_srv_init(nullptr, &elem);
  EXPECT_EQ(acfg_trcmux_dbg_elem, elem);
  acfg_srv_init(nullptr, nullptr);
  EXPECT_EQ(acfg_trcmux_dbg_elem, 0u);
  msg_handle_t *handle = msg_open(602);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(acfg_process_msg(handle, nullptr, 5), -1);
  EXPECT_EQ(acfg_process_msg(nullptr, nullptr, 5), -1);
  EXPECT_TRUE(g_calls.empty());
  msg_close(handle);
}

}  // namespace
