// Every allocation of the command handles and the rendering operations fails in turn: the
// operations report it as documented, handles are consumed or kept as promised, no stale
// text reaches an element, and nothing leaks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/render.h"
#include "platform/cli.h"
#include "reliability/leak_check.h"
#include "support/failalloc.h"

namespace {

using failalloc::Mode;

// A handle whose tx message holds a two-level command tree.
acfg_tlv_hdl *filled_handle() {
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  if (hdl == nullptr) return nullptr;
  void *tx = cli_rx_tx_get(hdl);
  cli_tx_cmd_add(tx, 0, "router ospf 1");
  cli_tx_cmd_add(tx, 1, "router-id 10.0.0.1");
  return hdl;
}

// True when hdl is a fresh handle: its tx message holds no command. (A consumed handle's
// address may well come back for its replacement, so addresses prove nothing.)
bool is_fresh(acfg_tlv_hdl *hdl) {
  const auto *tx = static_cast<const cli_tx_hdr *>(cli_rx_tx_get(hdl));
  return tx != nullptr && tx->end - tx->start == CLI_MSG_HDR_LEN;
}

// A tree with element (5, 1) whose text holds an earlier rendering, so that a failed
// rendering that let the stale cli_out_str through would show.
struct Fixture {
  acfg_service_info *tree = nullptr;
  Fixture() {
    acfg_hdl_init(&tree);
    acfg_elem_add(tree, 5, 1, 0);
    acfg_tlv_hdl *hdl = filled_handle();
    acfg_elem_tlv_add_indent(tree, 1, &hdl, 0);
    acfg_tlv_hdl_delete(hdl);
  }
  ~Fixture() { acfg_service_info_cleanup(tree); }
  acfg_elem_info *elem() const { return tree->elems; }
};

TEST(RenderAllocFailure, HandleInitLeavesNothingBehind) {
  for (const Mode mode : {Mode::kOnce, Mode::kFromThenOn}) {
    const unsigned sites = failalloc::for_each_failure(mode, [&](unsigned nth) {
      acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
      if (failalloc::fired())
        EXPECT_EQ(hdl, nullptr) << "allocation " << nth;
      else
        EXPECT_NE(hdl, nullptr);
      failalloc::disarm();
      acfg_tlv_hdl_delete(hdl);
      EXPECT_TRUE(no_leaks_now()) << "allocation " << nth;
    });
    EXPECT_EQ(sites, 2u);  // the record and the tx block
    std::printf("acfg_tlv_hdl_init (%s): %u allocation sites failed in turn\n",
                mode == Mode::kOnce ? "once" : "from then on", sites);
  }
}

TEST(RenderAllocFailure, SlotRenderingConsumesTheHandleAndAddsNoStaleText) {
  for (const Mode mode : {Mode::kOnce, Mode::kFromThenOn}) {
    const unsigned sites = failalloc::for_each_failure(mode, [&](unsigned nth) {
      failalloc::disarm();
      Fixture f;
      const std::string before(f.elem()->text->str, f.elem()->text->len);
      acfg_tlv_hdl *slot = filled_handle();
      failalloc::arm(nth, mode);
      const uint32_t status = acfg_elem_tlv_add_indent(f.tree, 1, &slot, 0);
      const bool injected = failalloc::fired();
      failalloc::disarm();
      // The handle is consumed on every path; its replacement may fail to be made.
      EXPECT_TRUE(slot == nullptr || is_fresh(slot)) << "allocation " << nth;
      const std::string after(f.elem()->text->str, f.elem()->text->len);
      if (injected && status != ACFG_OK) {
        EXPECT_EQ(status, ACFG_E_NOMEM) << "allocation " << nth;
        EXPECT_EQ(after, before) << "allocation " << nth;
      } else {
        EXPECT_EQ(status, ACFG_OK);
        EXPECT_EQ(after, before + before) << "allocation " << nth;
      }
      acfg_tlv_hdl_delete(slot);
    });
    EXPECT_GE(sites, 2u);  // the saved copy, and the replacement handle
    std::printf("acfg_elem_tlv_add_indent (%s): %u allocation sites failed in turn\n",
                mode == Mode::kOnce ? "once" : "from then on", sites);
    EXPECT_TRUE(no_leaks_now());
  }
}

TEST(RenderAllocFailure, OldRenderingKeepsTheHandleOnFailure) {
  for (const Mode mode : {Mode::kOnce, Mode::kFromThenOn}) {
    const unsigned sites = failalloc::for_each_failure(mode, [&](unsigned nth) {
      failalloc::disarm();
      Fixture f;
      acfg_tlv_hdl *hdl = filled_handle();
      failalloc::arm(nth, mode);
      const uint32_t status = acfg_elem_tlv_add_indent_old(f.tree, 1, hdl);
      failalloc::disarm();
      if (status == ACFG_OK) return;  // consumed
      EXPECT_EQ(status, ACFG_E_NOMEM) << "allocation " << nth;
      EXPECT_EQ(f.elem()->rxh, nullptr) << "a failed saved copy leaves none";
      acfg_tlv_hdl_delete(hdl);  // still the caller's
    });
    EXPECT_GE(sites, 1u);
    std::printf("acfg_elem_tlv_add_indent_old (%s): %u allocation sites failed in turn\n",
                mode == Mode::kOnce ? "once" : "from then on", sites);
    EXPECT_TRUE(no_leaks_now());
  }
}

TEST(RenderAllocFailure, MessageEntryFailureLeavesTheTableUnchanged) {
  for (const Mode mode : {Mode::kOnce, Mode::kFromThenOn}) {
    const unsigned sites = failalloc::for_each_failure(mode, [&](unsigned nth) {
      failalloc::disarm();
      acfg_service_info *tree = nullptr;
      acfg_hdl_init(&tree);
      acfg_elem_add(tree, 5, 2, 0);
      acfg_tlv_hdl *hdl = filled_handle();
      failalloc::arm(nth, mode);
      const uint32_t status = acfg_elem_ifindex_tlv_add_indent_old(tree, 2, 7, hdl, 0);
      const bool injected = failalloc::fired();
      failalloc::disarm();
      if (injected) {
        EXPECT_EQ(status, ACFG_E_NOMEM) << "allocation " << nth;
        EXPECT_EQ(g_hash_table_size(tree->elems->id_table), 0u) << "allocation " << nth;
      } else {
        EXPECT_EQ(status, ACFG_OK);
        EXPECT_EQ(g_hash_table_size(tree->elems->id_table), 1u);
      }
      acfg_service_info_cleanup(tree);  // the handle was consumed on every path
    });
    EXPECT_EQ(sites, 2u);  // the interface key and the message copy
    std::printf("acfg_elem_ifindex_tlv_add_indent_old (%s): %u allocation sites failed in turn\n",
                mode == Mode::kOnce ? "once" : "from then on", sites);
    EXPECT_TRUE(no_leaks_now());
  }
}

}  // namespace
