// Service entry in a program without a generator, over the library's own generator table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "acfg/request.h"
#include "acfg/service.h"
#include "platform/msg.h"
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
