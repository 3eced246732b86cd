// Owned trees short of memory: every allocation that building one makes is failed in
// turn, and the operation that met it returns ACFG_E_NOMEM with the tree as it was and
// succeeds when it is repeated; the release frees everything (the sanitizer build checks
// that nothing leaks).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/render.h"
#include "platform/cli.h"
#include "support/decoded_config.h"
#include "support/diag_capture.h"
#include "support/failalloc.h"
#include "support/tree_builder.h"

namespace acfg_test {
namespace {

using Op = std::function<uint32_t(acfg_service_info *)>;

// Operations that between them reach every allocation an owned tree makes: its first
// blocks and the table of blocks once there are more than eight, the table of elements,
// the tables of long chains, texts moved and texts with blocks of their own, the
// command messages kept apart and their slots.
std::vector<Op> growing_ops() {
  static const Bytes message = command_message(120);
  static const std::string big(70000, 'b'), line(5000, 'l');
  std::vector<Op> ops;
  for (uint32_t id = 1; id <= 10; ++id) {
    ops.push_back([id](auto h) { return acfg_elem_add(h, 5, id, 0); });
    ops.push_back([id](auto h) { return acfg_elem_str_add(h, id, line.c_str()); });
  }
  ops.push_back([](auto h) { return acfg_elem_str_add(h, 1, "moved\n"); });
  ops.push_back([](auto h) { return acfg_elem_str_add(h, 2, big.c_str()); });
  ops.push_back([](auto h) { return acfg_elem_str_add(h, 2, big.c_str()); });
  // A message entry sets is_tlv before anything can fail, so it is set beforehand here.
  ops.push_back([](auto h) {
    const DiagCapture refusal;
    acfg_elem_ifindex_tlv_add_indent_internal(h, 5, 0, nullptr);
    return uint32_t{ACFG_OK};
  });
  for (uint32_t i = 1; i <= 12; ++i) {
    ops.push_back([i](auto h) { return acfg_elem_vlan_key_add_indent(h, 3, static_cast<int>(i)); });
    ops.push_back([i](auto h) {
      return acfg_elem_vlan_key_str_add_indent(h, 3, static_cast<int>(i), "n\n", 1);
    });
    ops.push_back([i](auto h) { return acfg_elem_ifindex_str_add(h, 4, i, "t\n"); });
    ops.push_back(
        [i](auto h) { return acfg_elem_ifindex_tlv_add_indent_internal(h, 5, i, message.data()); });
    ops.push_back([](auto h) { return acfg_elem_intf_dependency_add(h, 6, 1); });
  }
  for (uint32_t i = 0; i < 100; ++i)
    ops.push_back([i](auto h) { return acfg_elem_str_add(h, 7 + i % 3, line.c_str()); });
  return ops;
}

class OwnedAllocTest : public testing::Test {
 protected:
  void TearDown() override { failalloc::disarm(); }
};

TEST_F(OwnedAllocTest, EveryRefusedAllocationLeavesTheTreeAsItWas) {
  const std::vector<Op> ops = growing_ops();
  unsigned refused = 0;
  const unsigned sites = failalloc::for_each_failure(failalloc::Mode::kOnce, [&](unsigned nth) {
    acfg_service_info *hdl = nullptr;
    acfg_owned_hdl_init(&hdl);
    if (hdl == nullptr) {
      ++refused;
      return;
    }
    for (size_t i = 0; i < ops.size(); ++i) {
      const Bytes before = body_encode(hdl);
      const uint32_t status = ops[i](hdl);
      if (status == ACFG_OK) continue;
      EXPECT_EQ(status, ACFG_E_NOMEM) << "allocation " << nth << ", operation " << i;
      EXPECT_EQ(body_encode(hdl), before) << "allocation " << nth << ", operation " << i;
      ++refused;
      // The next attempt finds its memory, and what the failed one may have prepared.
      EXPECT_EQ(ops[i](hdl), ACFG_OK) << "allocation " << nth << ", operation " << i;
    }
    acfg_service_info_cleanup(hdl);
  });
  EXPECT_GT(sites, 20u) << "the operations reach the allocation sites";
  EXPECT_EQ(refused, sites);
}

// A larger copy than the one it replaces needs room that element (5, 1), no longer the
// newest, can only get by moving.
TEST_F(OwnedAllocTest, ARefusedSavedCopyLeavesTheElementWithoutOne) {
  const Tree tree = tree_new(acfg_owned_hdl_init);
  ASSERT_EQ(acfg_elem_add(tree.get(), 5, 1, 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_tlv_add_indent_old(tree.get(), 1, acfg_tlv_hdl_init()), ACFG_OK);
  ASSERT_EQ(acfg_elem_add(tree.get(), 5, 2, 0), ACFG_OK);
  EXPECT_NE(config_of(body_encode(tree.get()), Entries::kAsSent).find("saved"), std::string::npos);
  acfg_tlv_hdl *larger = acfg_tlv_hdl_init();
  ASSERT_EQ(cli_tx_cmd_add(cli_rx_tx_get(larger), 0, "router larger"), 0);
  failalloc::arm(1, failalloc::Mode::kFromThenOn);
  const uint32_t status = acfg_elem_tlv_add_indent_old(tree.get(), 1, larger);
  failalloc::disarm();
  ASSERT_EQ(status, ACFG_E_NOMEM);
  acfg_tlv_hdl_delete(larger);  // kept by the caller on failure
  uint32_t bound = 0;
  const Bytes body = body_encode(tree.get(), &bound);
  EXPECT_EQ(word_at(&body[4]), bound);
  EXPECT_EQ(config_of(body, Entries::kAsSent).find("saved"), std::string::npos);
}

// An older element that goes on gaining dependencies moves its image with room to spare
// at its front as at its back, so that the moves, each a new copy in the arena, stay few:
// one more copy per dependency made the heap grow with the square of their number.
TEST_F(OwnedAllocTest, DependenciesOfAnOlderElementMoveItAFewTimesOnly) {
  const Tree tree = tree_new(acfg_owned_hdl_init);
  ASSERT_EQ(acfg_elem_add(tree.get(), 5, 1, 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_add(tree.get(), 5, 2, 0), ACFG_OK);
  failalloc::arm(0, failalloc::Mode::kOnce);  // counts, fails nothing
  for (uint32_t i = 1; i <= 4000; ++i)
    ASSERT_EQ(acfg_elem_intf_dependency_add(tree.get(), 1, i), ACFG_OK) << i;
  EXPECT_LT(failalloc::calls(), 40u);
}

}  // namespace
}  // namespace acfg_test
