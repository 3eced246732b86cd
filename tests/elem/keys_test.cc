// Keys and key strings of an element.
#include <gtest/gtest.h>

#include <string>

#include "elem/elem_fixture.h"

namespace {

using acfg_test::traces;

// Exercises two tables of one element: key_table maps a key to an id and lines that stay as first
// added, while keystr_table maps a key to text that grows with each call. The tests write through
// the element functions and read the tables directly with key_entry and gathered. Both kinds of
// write clear is_tlv when they succeed and leave it alone when refused.
class KeysTest : public acfg_test::OneElemTest {
 protected:
  const acfg_key_info *key_entry(const char *key) {
    return static_cast<const acfg_key_info *>(g_hash_table_lookup(e()->key_table, key));
  }
  const GString *gathered(const char *key) {
    return static_cast<const GString *>(g_hash_table_lookup(e()->keystr_table, key));
  }
  // Adds key with (id, lines) through a caller-owned record.
  uint32_t add_key(const char *key, uint32_t id, const char *lines) {
    GString *text = g_string_new(lines);
    const acfg_key_info info{id, text};
    const uint32_t status = acfg_elem_key_add_indent(hdl_, 3, key, &info);
    // TRUE frees the characters along with the GString, so later reads of the entry work only if
    // the element made its own copy.
    g_string_free(text, TRUE);
    return status;
  }
};

TEST_F(KeysTest, AKeyKeepsItsFirstEntryAndEveryCallClearsIsTlv) {
  e()->is_tlv = 1;
  ASSERT_EQ(add_key("vlan 10\n", 10, "first"), ACFG_OK);
  EXPECT_EQ(e()->is_tlv, 0u);
  // Raised again because the first call cleared it; this shows that adding a duplicate key clears
  // it too.
  e()->is_tlv = 1;
  ASSERT_EQ(add_key("vlan 10\n", 20, "second"), ACFG_OK);
  EXPECT_EQ(e()->is_tlv, 0u);
  EXPECT_EQ(g_hash_table_size(e()->key_table), 1u);
  ASSERT_NE(key_entry("vlan 10\n"), nullptr);
  // The duplicate add returned ACFG_OK, but its id 20 and its lines were dropped.
  EXPECT_EQ(key_entry("vlan 10\n")->id, 10u);
  EXPECT_STREQ(key_entry("vlan 10\n")->lines->str, "first");  // a copy: the caller's is gone
  EXPECT_EQ(traces(), (std::vector<std::string>{"ACFG: Added(vlan 10\n) as key as Elem:3",
                                                "ACFG: Added(vlan 10\n) as key as Elem:3"}));
}

TEST_F(KeysTest, LinesAreCopiedByteForByte) {
  // The length is passed because g_string_new would stop at the zero byte and keep only "a".
  GString *text = g_string_new_len("a\0b", 3);
  const acfg_key_info info{0, text};
  ASSERT_EQ(acfg_elem_key_add_indent(hdl_, 3, "k", &info), ACFG_OK);
  g_string_free(text, TRUE);
  ASSERT_NE(key_entry("k"), nullptr);
  // Compared by length: a comparison as C strings would end at the zero byte and accept a copy cut
  // short to "a".
  EXPECT_EQ(std::string(key_entry("k")->lines->str, key_entry("k")->lines->len),
            std::string("a\0b", 3));
}

TEST_F(KeysTest, PlainKeyLandsInTheNamedElementAndKeepsTheDefaultUuid) {
  // The default differs from the uuid passed below, so finding the key in element (5, 3) shows
  // that the argument decides, and the default must still be 7 afterwards, even when the lookup
  // fails.
  acfg_srv_default_uuid_set(hdl_, 7);
  ASSERT_EQ(acfg_elem_key_add(hdl_, 5, 3, "feature x\n"), ACFG_OK);
  EXPECT_EQ(hdl_->uuid, 7u);
  ASSERT_NE(key_entry("feature x\n"), nullptr);
  EXPECT_EQ(key_entry("feature x\n")->id, 0u);
  // A plain key serves as its own lines and gets id 0.
  EXPECT_STREQ(key_entry("feature x\n")->lines->str, "feature x\n");
  EXPECT_EQ(traces(), (std::vector<std::string>{"ACFG:(acfg_elem_key_add) key:feature x\n",
                                                "ACFG: Added(feature x\n) as key as Elem:3"}));
  EXPECT_EQ(acfg_elem_key_add(hdl_, 6, 3, "k"), ACFG_E_NOT_FOUND);
  EXPECT_EQ(hdl_->uuid, 7u);
}

TEST_F(KeysTest, PlainKeyWithUuidZeroUsesTheDefault) {
  ASSERT_EQ(acfg_elem_key_add(hdl_, 0, 3, "k"), ACFG_OK);
  EXPECT_NE(key_entry("k"), nullptr);
}

TEST_F(KeysTest, KeyStringsIndentEachCallAndGather) {
  struct Step {
    const char *text;
    uint32_t level;
    const char *expected;
  };
  // The indent goes in once per call, ahead of its text. Empty text at level 1 therefore still
  // adds two blanks, and the last step, at level 0, puts "m" right after them. The "n" that
  // follows the inner newline gets no blanks.
  const Step steps[] = {
      {"a\n", 1, "  a\n"},
      {"b\n", 1, "  a\n  b\n"},
      {"x\n", 2, "  a\n  b\n    x\n"},
      {"", 1, "  a\n  b\n    x\n  "},
      {"m\nn\n", 0, "  a\n  b\n    x\n  m\nn\n"},
  };
  for (const Step &s : steps) {
    e()->is_tlv = 1;
    ASSERT_EQ(acfg_elem_key_str_add_indent(hdl_, 3, "interface e1\n", s.text, s.level), ACFG_OK);
    EXPECT_EQ(e()->is_tlv, 0u);
    ASSERT_NE(gathered("interface e1\n"), nullptr);
    EXPECT_STREQ(gathered("interface e1\n")->str, s.expected);
  }
  EXPECT_EQ(g_hash_table_size(e()->keystr_table), 1u);
}

TEST_F(KeysTest, KeyStringLevelIsCapped) {
  // Level 500 would mean 1000 blanks; the cap holds it to 254.
  ASSERT_EQ(acfg_elem_key_str_add_indent(hdl_, 3, "k", "x", 500), ACFG_OK);
  EXPECT_EQ(std::string(gathered("k")->str), std::string(254, ' ') + "x");
}

TEST_F(KeysTest, KeyStringTracesTheTextThenAllOfIt) {
  ASSERT_EQ(acfg_elem_key_str_add_indent(hdl_, 3, "k", "a", 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_key_str_add_indent(hdl_, 3, "k", "b", 1), ACFG_OK);
  // Each call leaves two lines, first the text passed in and then everything gathered so far. They
  // agree for the first call, when "a" is all there is; the second gives "b" and then "a  b", with
  // the two blanks of level 1.
  EXPECT_EQ(traces(),
            (std::vector<std::string>{
                "ACFG: Added(a) to key:k for Elem:3", "ACFG: Added(a) to key:k for Elem:3",
                "ACFG: Added(b) to key:k for Elem:3", "ACFG: Added(a  b) to key:k for Elem:3"}));
}

// Keys are compared in full, so "vdc 1" and "vdc 1\n" are two entries. The same key may also stand
// in both tables, each with its own content.
TEST_F(KeysTest, TheTwoTablesAndNewlinesMakeDistinctEntries) {
  ASSERT_EQ(add_key("vdc 1\n", 0, "body"), ACFG_OK);
  ASSERT_EQ(add_key("vdc 1", 0, "other"), ACFG_OK);
  ASSERT_EQ(acfg_elem_key_str_add_indent(hdl_, 3, "vdc 1\n", "t", 0), ACFG_OK);
  EXPECT_EQ(g_hash_table_size(e()->key_table), 2u);
  EXPECT_STREQ(key_entry("vdc 1")->lines->str, "other");
  EXPECT_STREQ(key_entry("vdc 1\n")->lines->str, "body");
  ASSERT_NE(gathered("vdc 1\n"), nullptr);
  EXPECT_STREQ(gathered("vdc 1\n")->str, "t");
}

TEST_F(KeysTest, MissingElementOrNullArgumentsChangeNothing) {
  GString *lines = g_string_new("");
  const acfg_key_info info{1, lines};
  // A record that exists but has null lines is refused like a null record.
  const acfg_key_info no_lines{1, nullptr};
  // With the flag raised, a call that cleared it before checking its arguments would show up in
  // the check at the end.
  e()->is_tlv = 1;
  EXPECT_EQ(acfg_elem_key_add_indent(hdl_, 4, "k", &info), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_key_str_add_indent(hdl_, 4, "k", "t", 1), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_key_add(hdl_, 5, 4, "k"), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_key_add_indent(hdl_, 3, nullptr, &info), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_key_add_indent(hdl_, 3, "k", nullptr), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_key_add_indent(hdl_, 3, "k", &no_lines), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_key_add(hdl_, 5, 3, nullptr), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_key_str_add_indent(hdl_, 3, nullptr, "t", 0), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_key_str_add_indent(hdl_, 3, "k", nullptr, 0), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_key_add_indent(nullptr, 3, "k", &info), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_key_add(nullptr, 5, 3, "k"), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_key_str_add_indent(nullptr, 3, "k", "t", 0), ACFG_E_INVALID);
  // Freed only after the last call, because info points to this string without owning a copy.
  g_string_free(lines, TRUE);
  EXPECT_EQ(g_hash_table_size(e()->key_table), 0u);
  EXPECT_EQ(g_hash_table_size(e()->keystr_table), 0u);
  EXPECT_EQ(e()->is_tlv, 1u);
  EXPECT_EQ(traces().size(), 0u);
}

}  // namespace
