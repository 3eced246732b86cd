// Scoped sections: VLAN, VLAN configuration, VDC, interface and VRF keys and key strings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "elem/elem_fixture.h"
#include "platform/cli_ifname.h"
#include "support/seams.h"

namespace {

// When set, the interface name that ifindex_to_name yields, written over the whole
// limit without a terminator when it is that long.
std::string g_forced_name;

}  // namespace

// Interposes the platform's ifindex_to_name so that names of any length can be tried.
extern "C" ACFG_TEST_INTERPOSE int ifindex_to_name(char *buffer, uint32_t size, uint32_t ifindex) {
  // With no forced name the call passes through to the platform, so tests that use real port
  // numbers get real names such as Ethernet3/12.
  if (g_forced_name.empty()) {
    using Fn = int (*)(char *, uint32_t, uint32_t);
    // The platform's function is looked up on the first call that needs it and kept for later
    // ones. The lookup asks for the next definition because this interposer now answers to the
    // plain name.
    static const Fn platform = acfg_test::next_definition<Fn>("ifindex_to_name");
    return platform(buffer, size, ifindex);
  }
  // At most size bytes are written, and the terminator only if one byte is left. With a size of
  // 127, a name of 126 characters ends in a NUL at index 126, while one of 127 fills the buffer
  // and has none, so a caller must not rely on finding a terminator.
  const size_t n = std::min<size_t>(g_forced_name.size(), size);
  std::memcpy(buffer, g_forced_name.data(), n);
  if (n < size) buffer[n] = '\0';
  // The full length is returned even when the copy was cut, so it can be larger than size.
  return static_cast<int>(g_forced_name.size());
}

namespace {

using acfg_test::traces;

// The tests add to element 3 through the handle and then look straight into that element's tables:
// key_entry reads key_table, gathered reads keystr_table. The two are checked apart because an
// addition to one must not show up in the other.
class ScopedKeysTest : public acfg_test::OneElemTest {
 protected:
  void TearDown() override {
    // The forced name is a global and outlives the fixture. Left set, it would replace the
    // platform's interface names in the tests that run afterwards.
    g_forced_name.clear();
    OneElemTest::TearDown();
  }
  // Yields null when the key is absent, so tests assert on the pointer before they read its
  // fields. The record still belongs to the table.
  const acfg_key_info *key_entry(const std::string &key) {
    return static_cast<const acfg_key_info *>(g_hash_table_lookup(e()->key_table, key.c_str()));
  }
  std::string gathered(const std::string &key) {
    auto *s = static_cast<const GString *>(g_hash_table_lookup(e()->keystr_table, key.c_str()));
    return s != nullptr ? s->str : "<none>";
  }
};

// Both VLAN families go through the same cases, since they share the range and differ in the key
// prefix. An accepted number adds a record and clears is_tlv; a refused one leaves the table and
// is_tlv as they were and adds a single trace.
TEST_F(ScopedKeysTest, VlanKeysAcceptOneTo4095Only) {
  struct Case {
    int32_t vlan;
    bool accepted;
  };
  // The values sit on both sides of each bound: 1 and 4095 are in, 0 and 4096 just out. The
  // negative ones would pass an upper-bound check made on a signed number alone.
  const Case cases[] = {{1, true},   {4095, true},  {0, false},
                        {-1, false}, {4096, false}, {INT32_MIN, false}};
  using Add = uint32_t (*)(acfg_service_info *, uint32_t, int32_t);
  struct Family {
    Add add;
    const char *prefix;
  };
  const Family families[] = {{acfg_elem_vlan_key_add_indent, "vlan "},
                             {acfg_elem_vlan_config_key_add_indent, "vlan configuration "}};
  for (const Family &f : families) {
    for (const Case &c : cases) {
      const std::string key = f.prefix + std::to_string(c.vlan) + "\n";
      SCOPED_TRACE(key);
      dbg_hist_clear();
      // Set again for each case, because an accepted number clears it. Without this a refusal
      // after an acceptance could not show that it leaves the flag alone.
      e()->is_tlv = 1;
      if (c.accepted) {
        ASSERT_EQ(f.add(hdl_, 3, c.vlan), ACFG_OK);
        ASSERT_NE(key_entry(key), nullptr);
        EXPECT_EQ(key_entry(key)->id, static_cast<uint32_t>(c.vlan));
        EXPECT_EQ(key_entry(key)->lines->len, 0u);
        EXPECT_EQ(e()->is_tlv, 0u);
      } else {
        // The count is taken afresh because keys accepted earlier stay in the table: the second
        // family already starts with the two keys of the first.
        const guint before = g_hash_table_size(e()->key_table);
        EXPECT_EQ(f.add(hdl_, 3, c.vlan), ACFG_E_RANGE);
        EXPECT_EQ(g_hash_table_size(e()->key_table), before);
        EXPECT_EQ(e()->is_tlv, 1u);
        // The expected text names acfg_elem_vlan_key_add_indent for both families, so a change to
        // this trace affects the VLAN configuration cases too.
        EXPECT_EQ(traces(),
                  (std::vector<std::string>{"ACFG:(acfg_elem_vlan_key_add_indent) vlan " +
                                            std::to_string(c.vlan) + " out of range for elem 3"}));
      }
    }
  }
  // Two accepted numbers under each of two prefixes make four keys. If the prefixes were merged, 1
  // and 4095 would collide and leave two.
  EXPECT_EQ(g_hash_table_size(e()->key_table), 4u);  // VLAN and VLAN-configuration keys differ
}

// Covers what a record holds for the scopes other than VLAN. A second add of the same key succeeds
// but keeps the first text, a null text gives an empty record, and a negative VDC number is
// accepted. The VRF key takes no text argument: its record repeats the key, which has no newline
// at its end.
TEST_F(ScopedKeysTest, KeyFamilyFillsTheRecordOfItsScope) {
  ASSERT_EQ(acfg_elem_vdc_key_add_indent(hdl_, 3, 2, "  limit 4\n"), ACFG_OK);
  ASSERT_EQ(acfg_elem_vdc_key_add_indent(hdl_, 3, 2, "other\n"), ACFG_OK);  // first text stays
  ASSERT_EQ(acfg_elem_vdc_key_add_indent(hdl_, 3, -3, nullptr), ACFG_OK);
  ASSERT_EQ(acfg_elem_ifindex_key_add_indent(hdl_, 3, ifindex_ethernet(3, 12), "  shut\n"),
            ACFG_OK);
  ASSERT_EQ(acfg_elem_vrf_key_add_indent(hdl_, 3, "red"), ACFG_OK);
  struct Expect {
    const char *key;
    const char *lines;
  };
  const Expect expected[] = {
      {"vdc 2\n", "  limit 4\n"},
      {"vdc -3\n", ""},
      {"interface Ethernet3/12\n", "  shut\n"},
      {"vrf red", "vrf red"},
  };
  // Five additions give four keys, as "vdc 2\n" was added twice.
  EXPECT_EQ(g_hash_table_size(e()->key_table), 4u);
  for (const Expect &x : expected) {
    SCOPED_TRACE(x.key);
    ASSERT_NE(key_entry(x.key), nullptr);
    // The id stays 0 here even for "vdc 2\n"; the VLAN keys, by contrast, carry their number in
    // it.
    EXPECT_EQ(key_entry(x.key)->id, 0u);
    EXPECT_STREQ(key_entry(x.key)->lines->str, x.lines);
  }
}

// Key strings are appended under their key line, with two blanks for each indent level: level 2
// turns "c\n" into "    c\n". The two additions for the same port join into "  e\n  f\n" in call
// order, so seven calls leave six entries.
TEST_F(ScopedKeysTest, KeyStringFamilyGathersUnderItsKeyLine) {
  const uint32_t port = ifindex_satellite(101, 1, 7);
  ASSERT_EQ(acfg_elem_vlan_key_str_add_indent(hdl_, 3, 0, "a\n", 1), ACFG_OK);  // no range check
  // 0 and 4096 are refused as VLAN keys but accepted as key strings, so callers of this family get
  // no range check from it.
  ASSERT_EQ(acfg_elem_vlan_key_str_add_indent(hdl_, 3, 4096, "b\n", 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_vlan_config_key_str_add_indent(hdl_, 3, 10, "c\n", 2), ACFG_OK);
  ASSERT_EQ(acfg_elem_vdc_key_str_add_indent(hdl_, 3, 1, "d\n", 1), ACFG_OK);
  ASSERT_EQ(acfg_elem_ifindex_key_str_add_indent(hdl_, 3, port, "e\n", 1), ACFG_OK);
  ASSERT_EQ(acfg_elem_ifindex_key_str_add_indent(hdl_, 3, port, "f\n", 1), ACFG_OK);
  ASSERT_EQ(acfg_elem_vrf_key_str_add_indent(hdl_, 3, "red", "g\n", 1), ACFG_OK);
  EXPECT_EQ(g_hash_table_size(e()->keystr_table), 6u);
  EXPECT_EQ(gathered("vlan 0\n"), "  a\n");
  EXPECT_EQ(gathered("vlan 4096\n"), "b\n");
  EXPECT_EQ(gathered("vlan configuration 10\n"), "    c\n");
  EXPECT_EQ(gathered("vdc 1\n"), "  d\n");
  EXPECT_EQ(gathered("interface Ethernet101/1/7\n"), "  e\n  f\n");
  EXPECT_EQ(gathered("vrf red"), "  g\n");
  // Gathering text under a key line does not create the key itself.
  EXPECT_EQ(g_hash_table_size(e()->key_table), 0u);
}

// Whole trace lists are compared, so the order and the number of lines count as well as their
// text. A key addition traces its key line and then one "Added" line; a key string addition traces
// the "Added" line twice. The VRF key string form also traces the string, and its first line shows
// the bare name "blue" without the "vrf " prefix.
TEST_F(ScopedKeysTest, EachOperationTracesItsKeyLine) {
  struct Case {
    // The call is stored and made later in the loop, after the trace history is cleared. Made
    // while the table was being built, its traces would be mixed with those of the other cases.
    std::function<uint32_t()> call;
    std::vector<std::string> traces;
  };
  const uint32_t eth = ifindex_ethernet(1, 2);
  const Case cases[] = {
      {[&] { return acfg_elem_vlan_key_add_indent(hdl_, 3, 7); },
       {"ACFG:(acfg_elem_vlan_key_add_indent) vlan key:vlan 7\n",
        "ACFG: Added(vlan 7\n) as key as Elem:3"}},
      {[&] { return acfg_elem_vlan_config_key_add_indent(hdl_, 3, 7); },
       {"ACFG:(acfg_elem_vlan_config_key_add_indent) vlan key:vlan configuration 7\n",
        "ACFG: Added(vlan configuration 7\n) as key as Elem:3"}},
      {[&] { return acfg_elem_vdc_key_add_indent(hdl_, 3, 4, "t"); },
       {"ACFG:(acfg_elem_vdc_key_add_indent) vdc key:vdc 4\n",
        "ACFG: Added(vdc 4\n) as key as Elem:3"}},
      {[&] { return acfg_elem_ifindex_key_add_indent(hdl_, 3, eth, "t"); },
       {"ACFG:(acfg_elem_ifindex_key_add_indent) ifindex key:interface Ethernet1/2\n",
        "ACFG: Added(interface Ethernet1/2\n) as key as Elem:3"}},
      {[&] { return acfg_elem_vrf_key_add_indent(hdl_, 3, "blue"); },
       {"ACFG:(acfg_elem_vrf_key_add_indent) vrf key:vrf blue",
        "ACFG: Added(vrf blue) as key as Elem:3"}},
      {[&] { return acfg_elem_vlan_key_str_add_indent(hdl_, 3, 7, "t", 0); },
       {"ACFG:(acfg_elem_vlan_key_str_add_indent) vlan key:vlan 7\n",
        "ACFG: Added(t) to key:vlan 7\n for Elem:3", "ACFG: Added(t) to key:vlan 7\n for Elem:3"}},
      {[&] { return acfg_elem_vlan_config_key_str_add_indent(hdl_, 3, 7, "t", 0); },
       {"ACFG:(acfg_elem_vlan_config_key_str_add_indent) vlan key:vlan configuration 7\n",
        "ACFG: Added(t) to key:vlan configuration 7\n for Elem:3",
        "ACFG: Added(t) to key:vlan configuration 7\n for Elem:3"}},
      {[&] { return acfg_elem_vdc_key_str_add_indent(hdl_, 3, 4, "t", 0); },
       {"ACFG:(acfg_elem_vdc_key_str_add_indent) vdc key:vdc 4\n",
        "ACFG: Added(t) to key:vdc 4\n for Elem:3", "ACFG: Added(t) to key:vdc 4\n for Elem:3"}},
      {[&] { return acfg_elem_ifindex_key_str_add_indent(hdl_, 3, eth, "t", 0); },
       {"ACFG:(acfg_elem_ifindex_key_str_add_indent) ifindex key:interface Ethernet1/2\n",
        "ACFG: Added(t) to key:interface Ethernet1/2\n for Elem:3",
        "ACFG: Added(t) to key:interface Ethernet1/2\n for Elem:3"}},
      {[&] { return acfg_elem_vrf_key_str_add_indent(hdl_, 3, "blue", "t", 0); },
       {"ACFG:(acfg_elem_vrf_key_str_add_indent) vrf key:blue",
        "ACFG:(acfg_elem_vrf_key_str_add_indent) vrf key str:t",
        "ACFG: Added(t) to key:vrf blue for Elem:3", "ACFG: Added(t) to key:vrf blue for Elem:3"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.traces.front());
    dbg_hist_clear();
    ASSERT_EQ(c.call(), ACFG_OK);
    EXPECT_EQ(traces(), c.traces);
  }
}

// Element 4 does not exist, and that result wins over other checks: VLAN 0 is out of range, yet
// the answer is ACFG_E_NOT_FOUND. The two families differ in tracing: key additions search before
// they trace, key string additions trace first.
TEST_F(ScopedKeysTest, MissingElementIsReportedFirst) {
  const uint32_t eth = ifindex_ethernet(1, 2);
  EXPECT_EQ(acfg_elem_vlan_key_add_indent(hdl_, 4, 0), ACFG_E_NOT_FOUND);  // before the range
  EXPECT_EQ(acfg_elem_vlan_config_key_add_indent(hdl_, 4, 10), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_vdc_key_add_indent(hdl_, 4, 1, "t"), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_ifindex_key_add_indent(hdl_, 4, eth, "t"), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_vrf_key_add_indent(hdl_, 4, "red"), ACFG_E_NOT_FOUND);
  EXPECT_EQ(traces().size(), 0u);  // the key family traces nothing then
  EXPECT_EQ(acfg_elem_vlan_key_str_add_indent(hdl_, 4, 10, "t", 1), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_vlan_config_key_str_add_indent(hdl_, 4, 10, "t", 1), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_vdc_key_str_add_indent(hdl_, 4, 1, "t", 1), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_ifindex_key_str_add_indent(hdl_, 4, eth, "t", 1), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_vrf_key_str_add_indent(hdl_, 4, "red", "t", 1), ACFG_E_NOT_FOUND);
  // Five calls leave six lines because the VRF form traces both its key and its string before the
  // search.
  EXPECT_EQ(traces().size(), 6u);  // only the key lines, traced before the search
  EXPECT_EQ(g_hash_table_size(e()->key_table), 0u);
  EXPECT_EQ(g_hash_table_size(e()->keystr_table), 0u);
}

// Keys must be built at full length, not cut to a fixed buffer. The VRF name of 1000 characters
// makes a key of 1004, with "vrf " in front, and the record's text has to be just as long.
TEST_F(ScopedKeysTest, LongNamesMakeWholeKeys) {
  const std::string vrf(1000, 'v');
  ASSERT_EQ(acfg_elem_vrf_key_add_indent(hdl_, 3, vrf.c_str()), ACFG_OK);
  ASSERT_NE(key_entry("vrf " + vrf), nullptr);
  EXPECT_EQ(key_entry("vrf " + vrf)->lines->str, "vrf " + vrf);

  // The longest name the platform can give, terminated or filling its whole limit.
  for (size_t length : {126u, 127u}) {
    SCOPED_TRACE(length);
    // The interposer now answers with this name for whatever interface index is asked, so the
    // index 1 below stands for no real port. The two lengths give different keys, and the second
    // round cannot pass on the entries of the first.
    g_forced_name.assign(length, 'n');
    ASSERT_EQ(acfg_elem_ifindex_key_add_indent(hdl_, 3, 1, nullptr), ACFG_OK);
    ASSERT_EQ(acfg_elem_ifindex_key_str_add_indent(hdl_, 3, 1, "t", 0), ACFG_OK);
    const std::string key = "interface " + g_forced_name + "\n";
    EXPECT_NE(key_entry(key), nullptr);
    EXPECT_EQ(gathered(key), "t");
  }
}

// Element 3 exists, so the refusals come from the null argument and not from a failed search. A
// null text is refused for VDC key strings, although the VDC key addition accepts one and stores
// an empty record.
TEST_F(ScopedKeysTest, NullArgumentsAreRefused) {
  EXPECT_EQ(acfg_elem_vrf_key_add_indent(hdl_, 3, nullptr), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_vrf_key_str_add_indent(hdl_, 3, nullptr, "t", 0), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_vrf_key_str_add_indent(hdl_, 3, "red", nullptr, 0), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_vdc_key_str_add_indent(hdl_, 3, 1, nullptr, 0), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_vlan_key_add_indent(nullptr, 3, 1), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_vrf_key_add_indent(nullptr, 3, "red"), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_vlan_key_str_add_indent(nullptr, 3, 1, "t", 0), ACFG_E_INVALID);
  EXPECT_EQ(g_hash_table_size(e()->key_table), 0u);
  EXPECT_EQ(g_hash_table_size(e()->keystr_table), 0u);
}

}  // namespace
