// Service entry in a program without a generator, over the library's own generator table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "acfg/request.h"
#include "acfg/service.h"
#include "platform/msg.h"
#include "support/diag_capture.h"
#include "support/msg_ptr.h"

namespace {

using acfg_test::MsgPtr;

TEST(LibraryTable, RowsAreSoundAndSearchFindsTheFirst) {
  ASSERT_EQ(acfg_cfg_cb_table_size, ACFG_CFG_CB_TABLE_ROWS);
  std::set<uint32_t> flags_used;
  for (int32_t i = 0; i < acfg_cfg_cb_table_size; ++i) {
    const acfg_cfg_cb_entry &row = acfg_cfg_cb_table[i];
    flags_used.insert(row.flags);
    EXPECT_NE(std::memchr(row.func_name, '\0', sizeof row.func_name), nullptr) << i;
    EXPECT_NE(std::memchr(row.lib_name, '\0', sizeof row.lib_name), nullptr) << i;
    EXPECT_NE(row.func_name[0], '\0') << i;
    EXPECT_NE(row.lib_name[0], '\0') << i;
    const int32_t found = acfg_cfg_cb_table_search_by_sap(row.sap);
    ASSERT_GE(found, 0) << i;
    EXPECT_LE(found, i);
    EXPECT_EQ(acfg_cfg_cb_table[found].sap, row.sap);
    for (int32_t j = 0; j < found; ++j) EXPECT_NE(acfg_cfg_cb_table[j].sap, row.sap) << i;
  }
  EXPECT_EQ(flags_used, (std::set<uint32_t>{0, 2, 3, 6, 7}));
  EXPECT_EQ(acfg_cfg_cb_table_search_by_sap(76), -1);
}

// The service is told why its requests go unanswered, once, on the error stream; a
// request that the table hands to a generator elsewhere is no reason to say it. Since the
// text comes once per process, this is the program's first test to hand over a request
// (ctest also runs each test in a process of its own).
TEST(NoGenerator, SaysSoOnceNamingTheSymbolAndTheLinkerSetting) {
  int32_t row = 0;  // the first row whose SAP's own generator is not asked for cfg_type 1
  while (row < acfg_cfg_cb_table_size &&
         ((acfg_cfg_cb_table[row].flags & ACFG_CFG_CB_NO_TYPE1) == 0 ||
          acfg_cfg_cb_table_search_by_sap(acfg_cfg_cb_table[row].sap) != row))
    ++row;
  ASSERT_LT(row, acfg_cfg_cb_table_size);
  ASSERT_EQ(acfg_cfg_cb_table_search_by_sap(702), -1);  // no row: the own generator is asked
  msg_handle_t *elsewhere = msg_open(acfg_cfg_cb_table[row].sap);
  msg_handle_t *own = msg_open(702);
  ASSERT_NE(elsewhere, nullptr);
  ASSERT_NE(own, nullptr);
  acfg_req_payload payload{};
  payload.reply_sap = 703;
  payload.cfg_type = 1;
  MsgPtr request(msg_create(ACFG_OPC_REQUEST, 703, &payload, sizeof payload));
  acfg_test::DiagCapture diag;

  EXPECT_EQ(acfg_process_msg(elsewhere, request.get(), 0), 0);
  EXPECT_EQ(diag.err(), "");
  EXPECT_EQ(acfg_process_msg(own, request.get(), 0), 0);
  const std::string said = diag.err();
  for (const char *part : {"acfg: ", "SAP 702", "\"acfgcb_cfg_gen\"", "acfg_service(TARGET)",
                           "-Wl,--export-dynamic-symbol=acfgcb_cfg_gen"})
    EXPECT_NE(said.find(part), std::string::npos) << part << " not in: " << said;
  EXPECT_EQ(said.substr(said.empty() ? 0 : said.size() - 1), "\n");
  EXPECT_EQ(diag.out(), "");

  for (int i = 0; i < 3; ++i) EXPECT_EQ(acfg_process_msg(own, request.get(), 0), 0);
  EXPECT_EQ(diag.err(), said);
  msg_close(elsewhere);
  msg_close(own);
}

TEST(NoGenerator, RequestIsTakenAndNothingIsSent) {
  msg_handle_t *service = msg_open(700);
  msg_handle_t *requester = msg_open(701);
  ASSERT_NE(service, nullptr);
  ASSERT_NE(requester, nullptr);
  for (int32_t cfg_type : {1, 2}) {
    acfg_req_payload payload{};
    payload.reply_sap = 701;
    payload.cfg_type = cfg_type;
    MsgPtr m(msg_create(ACFG_OPC_REQUEST, 701, &payload, sizeof payload));
    EXPECT_EQ(acfg_process_msg(service, m.get(), 0), 0);
  }
  EXPECT_EQ(msg_recv(requester, 0), nullptr);
  msg_close(service);
  msg_close(requester);
}

}  // namespace
