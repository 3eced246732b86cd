// Per-interface rendering: text entries from a slot, message entries from a message or a
// handle, and the kinds of entries kept apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/render_support.h"
#include "support/diag_capture.h"

namespace {

using acfg_test::RenderTest;
using acfg_test::traced;

// A command message of len bytes (at least its header): a stamped-looking message with a
// recognisable byte pattern behind the header, and the given magic word.
std::vector<unsigned char> message(uint32_t len, uintptr_t magic, unsigned char fill) {
  std::vector<unsigned char> m(len, fill);
  std::memcpy(m.data() + ACFG_TLV_MSG_LEN_OFFSET, &len, sizeof len);
  std::memcpy(m.data() + ACFG_TLV_MSG_MAGIC_OFFSET, &magic, sizeof magic);
  return m;
}

class IfindexRenderTest : public RenderTest {
 protected:
  // The message stored for ifindex in element 1, or empty.
  std::vector<unsigned char> entry(uint32_t ifindex) {
    const auto *stored =
        static_cast<const unsigned char *>(g_hash_table_lookup(elem(5, 1)->id_table, &ifindex));
    if (stored == nullptr) return {};
    return std::vector<unsigned char>(stored, stored + acfg_test::msg_len(stored));
  }
  uint32_t store(uint32_t ifindex, const void *msg) {
    return acfg_elem_ifindex_tlv_add_indent_internal(hdl_, 1, ifindex, msg);
  }
};

TEST_F(IfindexRenderTest, StoresACopyOfTheMessage) {
  const auto m = message(200, ACFG_TLV_MAGIC, 0x41);
  ASSERT_EQ(store(5, m.data()), ACFG_OK);
  acfg_elem_info *e = elem(5, 1);
  EXPECT_EQ(entry(5), m);
  EXPECT_EQ(g_hash_table_size(e->id_table), 1u);
  EXPECT_EQ(e->flags & ACFG_ELEM_FLAG_PER_INTF, ACFG_ELEM_FLAG_PER_INTF);
  EXPECT_EQ(e->is_tlv, 1u);
  EXPECT_EQ(e->id_kind, ACFG_ID_MSG);
  EXPECT_TRUE(traced("ACFG: g_clistr is null\n"));  // its fill bytes are no command records
}

TEST_F(IfindexRenderTest, ASecondMessageReplacesTheFirst) {
  const auto first = message(200, ACFG_TLV_MAGIC, 0x41);
  const auto second = message(260, ACFG_TLV_MAGIC_SWAPPED, 0x42);  // stored unchanged
  ASSERT_EQ(store(5, first.data()), ACFG_OK);
  ASSERT_EQ(store(5, second.data()), ACFG_OK);  // the first copy is released
  EXPECT_EQ(entry(5), second);
  EXPECT_EQ(g_hash_table_size(elem(5, 1)->id_table), 1u);
}

TEST_F(IfindexRenderTest, RefusedMessagesLeaveTheTableAlone) {
  const auto bad_magic = message(200, 0x1ABCCu, 0);
  const auto short_length = message(200, ACFG_TLV_MAGIC, 0);
  const uint32_t too_short = ACFG_TLV_MSG_MAGIC_OFFSET;  // does not cover its magic word
  std::vector<unsigned char> cut = short_length;
  std::memcpy(cut.data() + ACFG_TLV_MSG_LEN_OFFSET, &too_short, sizeof too_short);
  // A message that is only its first 8 bytes: refusing it must not read the magic word,
  // which lies beyond its end (the sanitizer build catches the read).
  const uint32_t stub_length = 8;
  std::vector<unsigned char> stub(stub_length, 0);
  std::memcpy(stub.data() + ACFG_TLV_MSG_LEN_OFFSET, &stub_length, sizeof stub_length);
  const struct {
    const char *what;
    const void *msg;
    uint32_t status;
    const char *line;
  } cases[] = {
      {"null", nullptr, ACFG_E_NO_HANDLE,
       "ERROR: acfg_elem_ifindex_tlv_add_indent_internal: no payload"},
      {"bad magic", bad_magic.data(), ACFG_E_BAD_MESSAGE,
       "ERROR: acfg_elem_ifindex_tlv_add_indent_internal: bad message"},
      {"length short of the magic word", cut.data(), ACFG_E_BAD_MESSAGE,
       "ERROR: acfg_elem_ifindex_tlv_add_indent_internal: bad message"},
      {"message ending before its magic word", stub.data(), ACFG_E_BAD_MESSAGE,
       "ERROR: acfg_elem_ifindex_tlv_add_indent_internal: bad message"},
  };
  for (const bool debug : {false, true}) {
    acfg_trcmux_dbg_elem_set(debug ? debug_elem_ : 0);
    for (const auto &c : cases) {
      dbg_hist_clear();
      elem(5, 1)->is_tlv = 0;
      acfg_test::DiagCapture diag;
      EXPECT_EQ(store(5, c.msg), c.status) << c.what;
      const std::string out = diag.out();
      if (debug) {
        EXPECT_EQ(out, "") << c.what;
        EXPECT_TRUE(traced(std::string(c.line) + "\n")) << c.what;
      } else {
        EXPECT_EQ(out, std::string(c.line) + "\n") << c.what;
      }
      EXPECT_EQ(elem(5, 1)->is_tlv, 1u) << c.what;
      EXPECT_EQ(g_hash_table_size(elem(5, 1)->id_table), 0u) << c.what;
      EXPECT_EQ(elem(5, 1)->id_kind, ACFG_ID_EMPTY) << c.what;
    }
  }
}

TEST_F(IfindexRenderTest, AllocationFailuresLeaveNothingBehind) {
  const auto m = message(200, ACFG_TLV_MAGIC, 0x41);
  // With a debug element the render copy for the trace comes first, then the key, then
  // the copy; a replaced entry needs no new key.
  const unsigned sites = failalloc::for_each_failure(failalloc::Mode::kOnce, [&](unsigned nth) {
    const uint32_t status = store(5, m.data());
    if (!failalloc::fired()) {
      EXPECT_EQ(status, ACFG_OK);
      return;
    }
    EXPECT_EQ(status, ACFG_E_NOMEM) << nth;
    EXPECT_EQ(g_hash_table_size(elem(5, 1)->id_table), 0u) << nth;
  });
  EXPECT_EQ(sites, 3u);
  ASSERT_EQ(entry(5), m);
  const auto other = message(220, ACFG_TLV_MAGIC, 0x43);
  failalloc::arm(2, failalloc::Mode::kOnce);
  EXPECT_EQ(store(5, other.data()), ACFG_E_NOMEM);
  EXPECT_EQ(entry(5), m);
}

TEST_F(IfindexRenderTest, TextAndMessageEntriesNeverMix) {
  ASSERT_EQ(acfg_elem_ifindex_str_add(hdl_, 1, 7, "text\n"), ACFG_OK);
  const auto m = message(200, ACFG_TLV_MAGIC, 0x41);
  EXPECT_EQ(store(5, m.data()), ACFG_E_KIND);
  acfg_elem_info *e = elem(5, 1);
  EXPECT_EQ(e->is_tlv, 0u);
  EXPECT_EQ(e->id_kind, ACFG_ID_TEXT);
  EXPECT_EQ(g_hash_table_size(e->id_table), 1u);

  ASSERT_EQ(acfg_elem_add(hdl_, 5, 2, 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_ifindex_tlv_add_indent_internal(hdl_, 2, 5, m.data()), ACFG_OK);
  add_tree("text");
  EXPECT_EQ(acfg_elem_ifindex_tlv_add_indent(hdl_, 2, 5, &slot_, 0), ACFG_E_KIND);
}

TEST_F(IfindexRenderTest, MissingElementIsReported) {
  const auto m = message(200, ACFG_TLV_MAGIC, 0x41);
  EXPECT_EQ(acfg_elem_ifindex_tlv_add_indent_internal(hdl_, 9, 5, m.data()), ACFG_E_NOT_FOUND);
}

TEST_F(IfindexRenderTest, RenderedTextIsATextEntryWithoutBlanks) {
  const std::string text = add_tree("intf");
  ASSERT_EQ(acfg_elem_ifindex_tlv_add_indent(hdl_, 1, 0x1A000, &slot_, 0), ACFG_OK);
  uint32_t ifindex = 0x1A000;
  auto *stored = static_cast<GString *>(g_hash_table_lookup(elem(5, 1)->id_table, &ifindex));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::string(stored->str, stored->len), text);
  EXPECT_EQ(elem(5, 1)->is_tlv, 0u);
  EXPECT_EQ(acfg_test::tx_size(slot_), CLI_MSG_HDR_LEN);
  EXPECT_TRUE(traced("ACFG: acfg_elem_ifindex_tlv_add_indent\n"));

  acfg_tlv_hdl *none = nullptr;
  dbg_hist_clear();
  EXPECT_EQ(acfg_elem_ifindex_tlv_add_indent(hdl_, 1, 5, &none, 0), ACFG_E_NO_HANDLE);
  const std::vector<std::string> expected = {"ACFG: acfg_elem_ifindex_tlv_add_indent\n",
                                             "ACFG-ERROR: NULL rxh\n"};
  EXPECT_EQ(acfg_test::traces(), expected);
}

TEST_F(IfindexRenderTest, OldFormStoresTheStampedTxMessageAndReleasesTheHandle) {
  const std::string text = add_tree("old");
  std::vector<unsigned char> expected(acfg_test::tx_size(slot_));
  acfg_tlv_hdl *hdl = slot_;
  slot_ = nullptr;
  // A tx message built by the command-line library is already in its stamped form.
  std::memcpy(expected.data(), acfg_test::tx_msg(hdl), expected.size());
  ASSERT_EQ(acfg_elem_ifindex_tlv_add_indent_old(hdl_, 1, 5, hdl, 0xDEAD), ACFG_OK);
  EXPECT_EQ(entry(5), expected);
  EXPECT_TRUE(traced("TLV_2_STR " + text + "\n"));

  // A missing element: the handle is released all the same (the sanitizer build would
  // report it leaked otherwise).
  acfg_tlv_hdl *other = acfg_tlv_hdl_init();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(acfg_elem_ifindex_tlv_add_indent_old(hdl_, 9, 5, other, 0), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_ifindex_tlv_add_indent_old(hdl_, 1, 5, nullptr, 0), ACFG_E_NO_HANDLE);
  EXPECT_TRUE(traced("ACFG-ERROR: NULL rxh\n"));
  EXPECT_EQ(cli_tlv_vars.active, 1u);
}

}  // namespace
