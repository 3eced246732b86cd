// Rendering command trees into elements: where the text lands, the slot, and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "render/render_support.h"

// Drives the operations that render a command tree into element 1 and checks where the text lands,
// what becomes of the caller's handle and what a failure leaves behind. The kSlotOps table lets
// one set of checks run over each slot-taking operation: a test adds a tree to slot_, calls render
// and reads the result back through landed. The old form has tests of its own, because it takes
// the handle itself and keeps the message instead of text. The function declared here is compiled
// as C, hence the C linkage.
extern "C" uint32_t c_render_into(acfg_service_info *hdl, uint32_t elem_id);

namespace {

using acfg_test::RenderTest;
using acfg_test::spy;
using acfg_test::traced;

using ElemRenderTest = RenderTest;

// Keys end in a newline, as in "vdc 3\n". An absent key reads as "(none)", which keeps it apart
// from an entry with empty text.
std::string keystr_text(acfg_elem_info *e, const char *key) {
  auto *text = static_cast<GString *>(g_hash_table_lookup(e->keystr_table, key));
  return text != nullptr ? std::string(text->str, text->len) : "(none)";
}

std::string key_lines(acfg_elem_info *e, const char *key) {
  auto *info = static_cast<acfg_key_info *>(g_hash_table_lookup(e->key_table, key));
  return info != nullptr ? std::string(info->lines->str, info->lines->len) : "(none)";
}

// One slot-taking operation on element 1, and where its text is read back.
struct SlotOp {
  // Also passed to add_tree, so each operation renders a text of its own.
  const char *name;
  std::function<uint32_t(acfg_service_info *, acfg_tlv_hdl **)> render;
  std::function<std::string(acfg_elem_info *)> landed;
  uint32_t option;        // what reaches the renderer
  const char *untouched;  // what landed() reads before anything is added
};

// Each entry writes to a different place or key, so the operations can run one after another on
// the same element without disturbing each other's text.
const SlotOp kSlotOps[] = {
    {"element text",
     [](acfg_service_info *h, acfg_tlv_hdl **s) { return acfg_elem_tlv_add_indent(h, 1, s, 0x1); },
     [](acfg_elem_info *e) { return std::string(e->text->str, e->text->len); }, 0x1, ""},
    {"vdc key",
     [](acfg_service_info *h, acfg_tlv_hdl **s) {
       // This operation has no option parameter, so the renderer must see 0.
       return acfg_elem_vdc_key_tlv_add_indent(h, 1, 3, s);
     },
     [](acfg_elem_info *e) { return key_lines(e, "vdc 3\n"); }, 0, "(none)"},
    {"vdc key string",
     [](acfg_service_info *h, acfg_tlv_hdl **s) {
       return acfg_elem_vdc_key_str_tlv_add_indent(h, 1, -1, s, 0x1);
     },
     [](acfg_elem_info *e) { return keystr_text(e, "vdc -1\n"); }, 0x1, "(none)"},
    {"vlan key string",
     [](acfg_service_info *h, acfg_tlv_hdl **s) {
       return acfg_elem_vlan_key_str_tlv_add_indent(h, 1, 10, s, 0);
     },
     [](acfg_elem_info *e) { return keystr_text(e, "vlan 10\n"); }, 0, "(none)"},
    {"vlan configuration key string",
     [](acfg_service_info *h, acfg_tlv_hdl **s) {
       return acfg_elem_vlan_config_key_str_tlv_add_indent(h, 1, 10, s, 0x1);
     },
     [](acfg_elem_info *e) { return keystr_text(e, "vlan configuration 10\n"); }, 0x1, "(none)"},
};

// A tx message of header size holds no commands. A slot still holding the handle that add_tree
// filled would be larger.
bool fresh(acfg_tlv_hdl *hdl) {
  return hdl != nullptr && acfg_test::tx_size(hdl) == CLI_MSG_HDR_LEN;
}

TEST_F(ElemRenderTest, TextLandsWithoutBlanksAndTheSlotGetsAFreshHandle) {
  for (const SlotOp &op : kSlotOps) {
    const std::string text = add_tree(op.name);
    ASSERT_EQ(op.render(hdl_, &slot_), ACFG_OK) << op.name;
    EXPECT_EQ(op.landed(elem(5, 1)), text) << op.name;
    EXPECT_EQ(spy.option, op.option) << op.name;
    EXPECT_TRUE(fresh(slot_)) << op.name;
    EXPECT_NE(elem(5, 1)->rxh, nullptr) << op.name;
    // The null slot test finds 1 here, so 0 shows that a completed rendering resets it.
    EXPECT_EQ(cli_tlv_vars.active, 0u) << op.name;
    EXPECT_TRUE(traced("ACFG: adding elem_str " + text + "\n")) << op.name;
  }
  EXPECT_TRUE(traced("ACFG:(acfg_elem_vdc_key_tlv_add_indent) vdc key:vdc 3\n"));
  EXPECT_TRUE(traced("ACFG:(acfg_elem_vdc_key_str_add_indent) vdc key:vdc -1\n"));
  EXPECT_TRUE(
      traced("ACFG:(acfg_elem_vlan_config_key_str_add_indent) vlan key:vlan configuration 10\n"));
}

TEST_F(ElemRenderTest, NullSlotChangesNothing) {
  for (const SlotOp &op : kSlotOps) {
    // Without clearing, the error line traced by the previous operation would satisfy the check
    // for this one.
    dbg_hist_clear();
    acfg_tlv_hdl *none = nullptr;
    EXPECT_EQ(op.render(hdl_, &none), ACFG_E_NO_HANDLE) << op.name;
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(traced("ACFG-ERROR: NULL rxh\n")) << op.name;
    EXPECT_EQ(cli_tlv_vars.active, 1u) << op.name;  // initialised, not reset
    EXPECT_EQ(elem(5, 1)->rxh, nullptr);
    EXPECT_EQ(op.landed(elem(5, 1)), op.untouched) << op.name;
  }
  EXPECT_EQ(spy.calls, 0u);
}

TEST_F(ElemRenderTest, MissingElementStillConsumesTheHandle) {
  for (const SlotOp &op : kSlotOps) {
    add_tree(op.name);
    // The operations look the element up under the default uuid. Switching it to 6 hides element 1
    // from them, while elem(5, 1) can still inspect it.
    acfg_srv_default_uuid_set(hdl_, 6);
    EXPECT_EQ(op.render(hdl_, &slot_), ACFG_E_NOT_FOUND) << op.name;
    acfg_srv_default_uuid_set(hdl_, 5);
    EXPECT_TRUE(fresh(slot_)) << op.name;
    EXPECT_EQ(op.landed(elem(5, 1)), op.untouched) << op.name;
  }
  EXPECT_EQ(spy.calls, 0u);
}

// After one rendering cli_out_str holds its text; a second rendering that renders nothing
// must not add that text again, and still replaces the handle.
TEST_F(ElemRenderTest, NothingRenderedAddsNothing) {
  const struct {
    const char *what;
    std::function<void(acfg_tlv_hdl *)> arrange;
    uint32_t status;
  } cases[] = {
      {"saved copy not allocated",
       [](acfg_tlv_hdl *) { failalloc::arm(1, failalloc::Mode::kOnce); }, ACFG_E_NOMEM},
      {"renderer left no text", [](acfg_tlv_hdl *) { spy.leave_null = true; }, ACFG_E_BAD_MESSAGE},
      {"tx positions lie",
       [](acfg_tlv_hdl *hdl) {
         // The end now lies before the start, so an unsigned end - start would wrap to a huge
         // length instead of going negative.
         auto *tx = static_cast<cli_tx_hdr *>(cli_rx_tx_get(hdl));
         tx->end = tx->start - 1;
       },
       ACFG_E_BAD_MESSAGE},
  };
  for (const auto &c : cases) {
    for (const SlotOp &op : kSlotOps) {
      // The renderer case leaves this set after each operation, and the first rendering below has
      // to succeed.
      spy.leave_null = false;
      const std::string text = add_tree(op.name);
      ASSERT_EQ(op.render(hdl_, &slot_), ACFG_OK) << op.name;
      // Taken after the successful rendering, because text from earlier cases has piled up in the
      // element by then.
      const std::string before = op.landed(elem(5, 1));
      add_tree(std::string("other ") + op.name);
      // Runs after the tree is built, so that an armed allocation failure hits the rendering and
      // not add_tree.
      c.arrange(slot_);
      EXPECT_EQ(op.render(hdl_, &slot_), c.status) << c.what << ": " << op.name;
      failalloc::disarm();
      EXPECT_EQ(op.landed(elem(5, 1)), before) << c.what << ": " << op.name;
      EXPECT_TRUE(fresh(slot_)) << c.what << ": " << op.name;
    }
  }
}

// Both kinds of entry use the key "vdc 3\n" but live in separate tables. The key string appends,
// giving the text of a and then of b; the key keeps the lines of c and drops those of d, although
// the second call also returns ACFG_OK.
TEST_F(ElemRenderTest, KeyStringGathersEveryRenderingAndAKeyKeepsItsFirst) {
  const std::string first = add_tree("a");
  ASSERT_EQ(acfg_elem_vdc_key_str_tlv_add_indent(hdl_, 1, 3, &slot_, 0), ACFG_OK);
  const std::string second = add_tree("b");
  ASSERT_EQ(acfg_elem_vdc_key_str_tlv_add_indent(hdl_, 1, 3, &slot_, 0), ACFG_OK);
  EXPECT_EQ(keystr_text(elem(5, 1), "vdc 3\n"), first + second);

  add_tree("c");
  ASSERT_EQ(acfg_elem_vdc_key_tlv_add_indent(hdl_, 1, 3, &slot_), ACFG_OK);
  add_tree("d");
  ASSERT_EQ(acfg_elem_vdc_key_tlv_add_indent(hdl_, 1, 3, &slot_), ACFG_OK);
  EXPECT_EQ(key_lines(elem(5, 1), "vdc 3\n"), "router c\n  area 0\n    network any\n");
  EXPECT_EQ(elem(5, 1)->is_tlv, 0u);
}

TEST_F(ElemRenderTest, OldFormKeepsTheStampedMessageOnly) {
  ASSERT_EQ(acfg_elem_str_add(hdl_, 1, "own\n"), ACFG_OK);
  const std::string text = add_tree("kept");
  // Read before the call, which releases the handle and its message.
  const uint32_t len = acfg_test::tx_size(slot_);
  acfg_tlv_hdl *hdl = slot_;
  // Cleared so that nothing can reach the released handle through slot_.
  slot_ = nullptr;
  ASSERT_EQ(acfg_elem_tlv_add_indent_old(hdl_, 1, hdl), ACFG_OK);  // hdl released
  acfg_elem_info *e = elem(5, 1);
  EXPECT_STREQ(e->text->str, "own\n");
  EXPECT_EQ(e->is_tlv, 1u);
  const auto *rxh = static_cast<const unsigned char *>(e->rxh);
  ASSERT_NE(rxh, nullptr);
  EXPECT_EQ(acfg_test::msg_len(rxh + 44), len);
  EXPECT_EQ(acfg_test::msg_magic(rxh + 44), ACFG_TLV_MAGIC);
  // Copied out because offset 44 need not be aligned for the struct.
  cli_msg_hdr msg;
  std::memcpy(&msg, rxh + 44, sizeof msg);
  EXPECT_EQ(msg.type, CLI_MSG_TYPE_RSP);
  EXPECT_TRUE(traced("TLV_2_STR " + text + "\n"));
  EXPECT_EQ(cli_tlv_vars.active, 0u);
}

TEST_F(ElemRenderTest, OldFormKeepsTheHandleOnFailure) {
  // With a debug element the render copy for the trace is the first allocation, the saved
  // copy the second; without one the saved copy is the only one.
  const struct {
    const char *what;
    bool debug;
    std::function<void()> arrange;
    uint32_t elem_id;
    uint32_t status;
    // Whether element 1 still has the copy from the first rendering. A failed lookup or debug copy
    // comes before that copy is released; a failed saved copy comes after.
    bool saved_copy_left;
  } cases[] = {
      {"missing element", true, [] {}, 2, ACFG_E_NOT_FOUND, true},
      {"debug render copy", true, [] { failalloc::arm(1, failalloc::Mode::kOnce); }, 1,
       ACFG_E_NOMEM, true},
      {"saved copy", true, [] { failalloc::arm(2, failalloc::Mode::kOnce); }, 1, ACFG_E_NOMEM,
       false},
      {"saved copy, no debug element", false, [] { failalloc::arm(1, failalloc::Mode::kOnce); }, 1,
       ACFG_E_NOMEM, false},
  };
  for (const auto &c : cases) {
    acfg_trcmux_dbg_elem_set(c.debug ? debug_elem_ : 0);
    add_tree("first");
    // Gives element 1 a saved copy to keep or lose. Success releases the handle, so a new one is
    // needed for the failing call.
    ASSERT_EQ(acfg_elem_tlv_add_indent_old(hdl_, 1, slot_), ACFG_OK);
    slot_ = acfg_tlv_hdl_init();
    add_tree("second");
    c.arrange();
    EXPECT_EQ(acfg_elem_tlv_add_indent_old(hdl_, c.elem_id, slot_), c.status) << c.what;
    failalloc::disarm();
    EXPECT_EQ(elem(5, 1)->rxh != nullptr, c.saved_copy_left) << c.what;
    EXPECT_GT(acfg_test::tx_size(slot_), CLI_MSG_HDR_LEN) << c.what;  // still the caller's
  }
  // The last case switched tracing off, and the null handle's error line is looked up in the trace
  // history.
  acfg_trcmux_dbg_elem_set(debug_elem_);
  EXPECT_EQ(acfg_elem_tlv_add_indent_old(hdl_, 1, nullptr), ACFG_E_NO_HANDLE);
  EXPECT_TRUE(traced("ACFG-ERROR: NULL rxh\n"));
}

TEST_F(ElemRenderTest, RenderingFromPlainC) {
  EXPECT_EQ(c_render_into(hdl_, 1), ACFG_OK);
  // The command at depth 1 comes out indented by two spaces.
  EXPECT_STREQ(elem(5, 1)->text->str, "vlan 10\n  name c\n");
}

}  // namespace
