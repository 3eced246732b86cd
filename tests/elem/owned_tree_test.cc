// Owned trees (acfg_owned_hdl_init): the same operations as on a tree under the full
// contract give the same statuses and traces, and the answers carry the same
// configuration; the entries of each table travel in the order they were first added;
// the exported passes work on an owned tree's elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/render.h"
#include "acfg/respond.h"
#include "acfg/snmp.h"
#include "platform/cli.h"
#include "support/decoded_config.h"
#include "support/traces.h"
#include "support/tree_builder.h"

namespace acfg_test {
namespace {

using Op = std::function<uint32_t(acfg_service_info *)>;

// One entry of script(): answer_of runs op on its tree and records the status. Nothing in a step
// states which status is expected, since the test takes the full tree's answer as the reference.
struct Step {
  // Serves the failure message alone, to name the step whose statuses differ.
  std::string what;
  Op op;
};

// A command handle holding a small command tree whose first line names it.
acfg_tlv_hdl *handle_of(const std::string &name) {
  // A non-void function cannot use ASSERT_NE, so a null handle is reported here but does not stop
  // the function.
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  EXPECT_NE(hdl, nullptr);
  EXPECT_EQ(cli_tx_cmd_add(cli_rx_tx_get(hdl), 0, ("router " + name).c_str()), 0);
  EXPECT_EQ(cli_tx_cmd_add(cli_rx_tx_get(hdl), 1, "area 0"), 0);
  return hdl;
}

// Renders a fresh handle through a slot-taking operation and releases what the slot holds
// afterwards.
Op rendered(const std::string &name,
            std::function<uint32_t(acfg_service_info *, acfg_tlv_hdl **)> op) {
  // name and op are captured by value because the step runs after rendered() has returned. The
  // handle is made when the step runs, not when the script is built, so a script that is built
  // just for its labels creates no handles.
  return [name, op](acfg_service_info *hdl) {
    acfg_tlv_hdl *slot = handle_of(name);
    // The operation gets the address of slot and may change what it holds, which is why the delete
    // below reads slot again instead of keeping the first pointer.
    const uint32_t status = op(hdl, &slot);
    acfg_tlv_hdl_delete(slot);
    return status;
  };
}

// Adds key to element (default uuid, 1) with a record of id and lines.
Op key_with(const char *key, uint32_t id, const char *lines) {
  // The capture copies the pointers key and lines, not their characters. Callers must therefore
  // pass strings that outlive the step, as the literals in script() do.
  return [=](acfg_service_info *hdl) {
    GString *text = g_string_new(lines);
    // The record points at a text that lives for this call alone. It is freed before the next step
    // runs, so an entry that still pointed into it would be read after its release when answer_of
    // encodes the tree.
    const acfg_key_info info{id, text};
    const uint32_t status = acfg_elem_key_add_indent(hdl, 1, key, &info);
    g_string_free(text, TRUE);
    return status;
  };
}

// Every family of operations, with the cases that fail, on elements (5, 1), (7, 1),
// (5, 2) and (5, 3), and enough elements and entries to pass the lengths at which an
// owned tree starts looking them up through tables.
std::vector<Step> script() {
  // These are static because the steps run after script() has returned, and because lambdas
  // without a capture can name them. Repeated calls of script() share the same bytes, so both
  // trees are fed identical messages.
  static const Bytes message_a = command_message(200, ACFG_TLV_MAGIC, 1);
  static const Bytes message_b = command_message(160, ACFG_TLV_MAGIC_SWAPPED, 9);
  static const Bytes bad_magic = command_message(200, 0x1234, 3);
  // "long line" puts these 70000 characters on element 2, and "line after long" then adds to the
  // same element, so growth behind a very large text is covered too.
  static const std::string long_line(70000, 'x');
  static const std::string rollback_line(300, 'r');
  // The order is part of the script: a step meets what the earlier ones left. "add (5, 1) again"
  // needs the first add, "intf message on text" needs the text that "intf text" gave interface 5
  // of element 2, and the steps on element 3 come after "add (5, 3)". Ids 95 to 99 are added by no
  // step, so the "missing" cases have nothing to find.
  std::vector<Step> s = {
      {"add (5, 1)", [](auto h) { return acfg_elem_add(h, 5, 1, 4); }},
      {"add (5, 1) again", [](auto h) { return acfg_elem_add(h, 5, 1, 0); }},
      {"add (7, 1)", [](auto h) { return acfg_elem_add(h, 7, 1, 0); }},
      {"add (5, 2)", [](auto h) { return acfg_elem_add(h, 5, 2, 9); }},
      {"property", [](auto h) { return acfg_elem_property_set(h, 1, 0x10); }},
      {"property, missing", [](auto h) { return acfg_elem_property_set(h, 99, 0x1); }},
      {"intf dep", [](auto h) { return acfg_elem_intf_dependency_add(h, 1, 40); }},
      {"cond dep", [](auto h) { return acfg_elem_conditional_dependency_add(h, 1, 30, 2); }},
      {"external dep", [](auto h) { return acfg_external_elem_dependency_add(h, 7, 1, 5, 2); }},
      {"dep, missing", [](auto h) { return acfg_elem_dependency_add(h, 98, 1, 2); }},
      {"line", [](auto h) { return acfg_elem_str_add_indent(h, 1, "hostname a\n", 2); }},
      {"empty line", [](auto h) { return acfg_elem_str_add_indent(h, 1, "", 1); }},
      {"deep line", [](auto h) { return acfg_elem_str_add_indent(h, 1, "deep\n", 400); }},
      {"external line", [](auto h) { return acfg_external_elem_str_add(h, 7, 1, "x\n"); }},
      {"line, missing", [](auto h) { return acfg_external_elem_str_add(h, 7, 2, "x\n"); }},
      {"line, null", [](auto h) { return acfg_elem_str_add(h, 1, nullptr); }},
      {"rollback", [](auto h) { return acfg_elem_rbk_str_add_indent(h, 1, "abc", 1); }},
      {"long rollback", [](auto h) { return acfg_elem_rbk_str_add(h, 1, rollback_line.c_str()); }},
      {"long line", [](auto h) { return acfg_elem_str_add(h, 2, long_line.c_str()); }},
      {"line after long", [](auto h) { return acfg_elem_str_add(h, 2, "tail\n"); }},
      {"key", key_with("k1\n", 3, "lines\n")},
      {"key again, other record", key_with("k1\n", 4, "other\n")},
      {"key, null info", [](auto h) { return acfg_elem_key_add_indent(h, 1, "k", nullptr); }},
      {"plain key", [](auto h) { return acfg_elem_key_add(h, 7, 1, "plain"); }},
      {"plain key, missing", [](auto h) { return acfg_elem_key_add(h, 7, 3, "plain"); }},
      {"key string", [](auto h) { return acfg_elem_key_str_add_indent(h, 1, "ks", "a\n", 1); }},
      {"key string again",
       [](auto h) { return acfg_elem_key_str_add_indent(h, 1, "ks", "b\n", 2); }},
      {"key string, empty", [](auto h) { return acfg_elem_key_str_add_indent(h, 1, "e", "", 1); }},
      {"key string, missing",
       [](auto h) { return acfg_elem_key_str_add_indent(h, 97, "ks", "a\n", 1); }},
      {"vlan 1", [](auto h) { return acfg_elem_vlan_key_add_indent(h, 1, 1); }},
      {"vlan 4095", [](auto h) { return acfg_elem_vlan_key_add_indent(h, 1, 4095); }},
      {"vlan 0", [](auto h) { return acfg_elem_vlan_key_add_indent(h, 1, 0); }},
      {"vlan 4096", [](auto h) { return acfg_elem_vlan_key_add_indent(h, 1, 4096); }},
      {"vlan, missing", [](auto h) { return acfg_elem_vlan_key_add_indent(h, 96, 0); }},
      {"vlan config", [](auto h) { return acfg_elem_vlan_config_key_add_indent(h, 1, 10); }},
      {"vdc", [](auto h) { return acfg_elem_vdc_key_add_indent(h, 1, 3, "first\n"); }},
      {"vdc again", [](auto h) { return acfg_elem_vdc_key_add_indent(h, 1, 3, "second\n"); }},
      {"vdc, null text", [](auto h) { return acfg_elem_vdc_key_add_indent(h, 1, -1, nullptr); }},
      {"ifindex key", [](auto h) { return acfg_elem_ifindex_key_add_indent(h, 1, 7, "t\n"); }},
      {"vrf", [](auto h) { return acfg_elem_vrf_key_add_indent(h, 1, "red"); }},
      {"vrf, null", [](auto h) { return acfg_elem_vrf_key_add_indent(h, 1, nullptr); }},
      {"vlan string 0",
       [](auto h) { return acfg_elem_vlan_key_str_add_indent(h, 1, 0, "name x\n", 1); }},
      {"vlan config string",
       [](auto h) { return acfg_elem_vlan_config_key_str_add_indent(h, 1, 10, "q\n", 1); }},
      {"vdc string", [](auto h) { return acfg_elem_vdc_key_str_add_indent(h, 1, 3, "v\n", 0); }},
      {"ifindex string",
       [](auto h) { return acfg_elem_ifindex_key_str_add_indent(h, 1, 7, "i\n", 1); }},
      {"vrf string",
       [](auto h) { return acfg_elem_vrf_key_str_add_indent(h, 1, "blue", "w\n", 1); }},
      {"intf text", [](auto h) { return acfg_elem_ifindex_str_add(h, 2, 5, "a\n"); }},
      {"intf text again", [](auto h) { return acfg_elem_ifindex_str_add(h, 2, 5, "b\n"); }},
      {"intf text, empty", [](auto h) { return acfg_elem_ifindex_str_add_indent(h, 2, 6, "", 3); }},
      {"intf message on text",
       [](auto h) { return acfg_elem_ifindex_tlv_add_indent_internal(h, 2, 5, message_a.data()); }},
      {"add (5, 3)", [](auto h) { return acfg_elem_add(h, 5, 3, 0); }},
      {"intf message",
       [](auto h) { return acfg_elem_ifindex_tlv_add_indent_internal(h, 3, 5, message_a.data()); }},
      {"intf message, other",
       [](auto h) { return acfg_elem_ifindex_tlv_add_indent_internal(h, 3, 6, message_b.data()); }},
      {"intf message, replaced",
       [](auto h) { return acfg_elem_ifindex_tlv_add_indent_internal(h, 3, 5, message_b.data()); }},
      {"intf message, null",
       [](auto h) { return acfg_elem_ifindex_tlv_add_indent_internal(h, 3, 7, nullptr); }},
      {"intf message, bad",
       [](auto h) { return acfg_elem_ifindex_tlv_add_indent_internal(h, 3, 7, bad_magic.data()); }},
      {"intf text on messages", [](auto h) { return acfg_elem_ifindex_str_add(h, 3, 5, "a\n"); }},
      {"render",
       rendered("one", [](auto h, auto slot) { return acfg_elem_tlv_add_indent(h, 1, slot, 0); })},
      {"render again",
       rendered("two", [](auto h, auto slot) { return acfg_elem_tlv_add_indent(h, 1, slot, 0); })},
      {"render vdc key",
       rendered("three",
                [](auto h, auto slot) { return acfg_elem_vdc_key_tlv_add_indent(h, 2, 4, slot); })},
      {"render vlan string", rendered("four",
                                      [](auto h, auto slot) {
                                        return acfg_elem_vlan_key_str_tlv_add_indent(h, 2, 20, slot,
                                                                                     0);
                                      })},
      {"render intf", rendered("five",
                               [](auto h, auto slot) {
                                 return acfg_elem_ifindex_tlv_add_indent(h, 2, 9, slot, 0);
                               })},
      {"render, missing",
       rendered("six", [](auto h, auto slot) { return acfg_elem_tlv_add_indent(h, 95, slot, 0); })},
      {"kept message", [](auto h) { return acfg_elem_tlv_add_indent_old(h, 3, handle_of("old")); }},
      {"snmp trap", [](auto h) { return acfg_snmp_trap_config_str_add(h, "snmp a\n"); }},
      {"snmp trap again", [](auto h) { return acfg_snmp_trap_config_str_add(h, "snmp a\n"); }},
      {"group", [](auto h) { return acfg_elem_group_config_str_add(h, 85, 1, 7, "g\n"); }},
      {"rendered snmp",
       rendered("seven", [](auto h, auto slot) { return acfg_snmp_trap_config_tlv_add(h, slot); })},
  };
  // Long chains and many elements, with entries of every table added twice.
  for (uint32_t i = 1; i <= 24; ++i) {
    // Used in the labels alone. The steps capture i itself by value, since the loop has moved on
    // by the time they run.
    const std::string n = std::to_string(i);
    // Stands outside the inner loop, so each of these elements is added once. With (5, 1), (7, 1),
    // (5, 2) and (5, 3) the script adds 28 distinct elements itself. One round makes 1 + 2 * 5 =
    // 11 steps, the whole loop 24 * 11 = 264.
    s.push_back({"element " + n, [i](auto h) { return acfg_elem_add(h, 40, i, i); }});
    // The second pass repeats the same five steps with the same i, so each meets the entry or text
    // that the first pass has just dealt with. This checks the lookup of existing entries at every
    // chain length from 1 to 24, not just at the end.
    for (int pass = 0; pass < 2; ++pass) {
      s.push_back({"key " + n, [i](auto h) {
                     return acfg_elem_vlan_key_add_indent(h, 2, static_cast<int>(i));
                   }});
      s.push_back({"key string " + n, [i](auto h) {
                     return acfg_elem_vlan_key_str_add_indent(h, 1, static_cast<int>(i), "n\n", 1);
                   }});
      // Interfaces 101 to 124 stay clear of 5, 6 and 9, which earlier steps use on element 2, so
      // the first pass brings a new number each time.
      s.push_back(
          {"intf " + n, [i](auto h) { return acfg_elem_ifindex_str_add(h, 2, 100 + i, "t\n"); }});
      // Goes to element 3, which has carried messages since "intf message", whereas the interface
      // texts above go to element 2. The two sorts of entry are kept on separate elements here.
      s.push_back({"message " + n, [i](auto h) {
                     return acfg_elem_ifindex_tlv_add_indent_internal(h, 3, 100 + i,
                                                                      message_b.data());
                   }});
      // Names (40, i) by its uuid and depends on the "element" step at the start of the same
      // round.
      s.push_back({"line on element " + n,
                   [i](auto h) { return acfg_external_elem_str_add_indent(h, 40, i, "l\n", 1); }});
    }
  }
  // Changes the default uuid for whatever follows, so it must stay behind the steps that rely on
  // the earlier default. Element (40, 24) exists by now from the last round of the loop, and the
  // script adds no element 24 under 5 or 7, so the line shows that the new default is in use.
  s.push_back({"default uuid", [](auto h) {
                 acfg_srv_default_uuid_set(h, 40);
                 return acfg_elem_str_add(h, 24, "by default\n");
               }});
  // The setter's effect is not seen in this step's status, which is a fixed ACFG_OK. The 77 is
  // compared later, through the status line that config_of writes.
  s.push_back({"status", [](auto h) {
                 acfg_set_response_status(h, 77);
                 return uint32_t{ACFG_OK};
               }});
  return s;
}

// All that one run of the script leaves to compare. It holds copies and no pointer into the tree,
// so it stays valid after answer_of has released the tree.
struct Answer {
  // One status per step, at the same index as the step in script().
  std::vector<uint32_t> statuses;
  std::vector<std::string> traces;
  Bytes body;
  // The size that body_encode reports through its second argument, kept apart from the body so
  // that the test can hold it against the word stored at byte 4.
  uint32_t bound = 0;
};

// Runs the whole script on a new tree of one kind. Tracing starts before the tree is created and
// stops before it is encoded, so the traces cover creation and the steps but not the encoding or
// the release.
Answer answer_of(bool owned) {
  trace_start();
  acfg_service_info *hdl = nullptr;
  (owned ? acfg_owned_hdl_init : acfg_hdl_init)(&hdl);
  EXPECT_NE(hdl, nullptr);
  Answer r;
  // Statuses are collected without a check, because several steps are meant to fail and the run
  // must go on after them.
  for (const Step &step : script()) r.statuses.push_back(step.op(hdl));
  // Taken while tracing is still on, before trace_stop() ends the recording.
  r.traces = traces();
  trace_stop();
  // The body has to be encoded before the cleanup below, which releases the tree it is made from.
  r.body = body_encode(hdl, &r.bound);
  acfg_service_info_cleanup(hdl);
  // cli_out_str is shared by all runs in the program. It is freed and set to null so that the
  // second run starts as the first did and finds no output, or freed pointer, left over. The check
  // is needed because g_string_free does not accept null.
  if (cli_out_str != nullptr) g_string_free(cli_out_str, TRUE);
  cli_out_str = nullptr;
  return r;
}

TEST(OwnedTree, SameStatusesTracesAndConfigurationAsAFullTree) {
  // The runs follow one another, the full tree first, and each builds its own script, so they
  // share no handle.
  const Answer full = answer_of(false), owned = answer_of(true);
  // A third script, built for its labels; none of its operations is run.
  const std::vector<Step> steps = script();
  // Must stop the test on failure, since the loop below indexes the statuses by step.
  ASSERT_EQ(owned.statuses.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(owned.statuses[i], full.statuses[i]) << steps[i].what;
  EXPECT_EQ(owned.traces, full.traces);
  EXPECT_EQ(owned.bound, full.bound);
  EXPECT_EQ(word_at(&owned.body[4]), owned.bound) << "the bound is what the records take";
  // Sorted, because the order of entries within a table is not what the two kinds must share here.
  // The order that an owned tree keeps is checked by the next test.
  EXPECT_EQ(config_of(owned.body, Entries::kSorted), config_of(full.body, Entries::kSorted));
}

// Adds entries out of sorted order and repeats one in each table. An entry met again must keep its
// first place, whatever happens to its content: a key stays as it is, texts are joined, and a
// message is replaced.
TEST(OwnedTree, EntriesTravelInTheOrderTheyWereFirstAdded) {
  static const Bytes first = command_message(100, ACFG_TLV_MAGIC, 1);
  static const Bytes second = command_message(100, ACFG_TLV_MAGIC, 2);
  const Tree tree = tree_new(acfg_owned_hdl_init);
  acfg_service_info *hdl = tree.get();
  ASSERT_EQ(acfg_elem_add(hdl, 5, 1, 0), ACFG_OK);
  // The second "a\n" succeeds but adds nothing: the expected order is c, a, b. The uuid 0 passed
  // here still reaches element (5, 1).
  for (const char *key : {"c\n", "a\n", "b\n", "a\n"})
    EXPECT_EQ(acfg_elem_key_add(hdl, 0, 1, key), ACFG_OK);
  // Key z is added, then y, then z again. The expected result is z with "1\n3\n" ahead of y with
  // "2\n", so the later text joins the existing entry and does not move it.
  EXPECT_EQ(acfg_elem_key_str_add_indent(hdl, 1, "z", "1\n", 0), ACFG_OK);
  EXPECT_EQ(acfg_elem_key_str_add_indent(hdl, 1, "y", "2\n", 0), ACFG_OK);
  EXPECT_EQ(acfg_elem_key_str_add_indent(hdl, 1, "z", "3\n", 0), ACFG_OK);
  // Interface 30 comes before 10 and gets two lines, so neither sorting by number nor moving a
  // touched entry to the end would give the expected text.
  EXPECT_EQ(acfg_elem_ifindex_str_add(hdl, 1, 30, "x\n"), ACFG_OK);
  EXPECT_EQ(acfg_elem_ifindex_str_add(hdl, 1, 10, "y\n"), ACFG_OK);
  EXPECT_EQ(acfg_elem_ifindex_str_add(hdl, 1, 30, "z\n"), ACFG_OK);
  // The messages get an element of their own, since (5, 1) already holds interface texts. Being
  // the newest, (5, 2) comes first in the expected text.
  ASSERT_EQ(acfg_elem_add(hdl, 5, 2, 0), ACFG_OK);
  // Interface 8 gets the first message and later the second. It must keep its place ahead of 4 and
  // carry the second message alone.
  for (auto [ifindex, message] : {std::pair{8u, &first}, {4u, &first}, {8u, &second}})
    EXPECT_EQ(acfg_elem_ifindex_tlv_add_indent_internal(hdl, 2, ifindex, message->data()), ACFG_OK);
  // Built from the iterators, so the whole message is kept even if it contains zero bytes.
  const auto text = [](const Bytes &b) { return std::string(b.begin(), b.end()); };
  EXPECT_EQ(config_of(body_encode(hdl), Entries::kAsSent),
            "status 0\n"
            "elem 5 2 arg 0 flags 4 is_tlv 1\n"
            "  text []\n"
            "  intf 8 kind 2 [" +
                text(second) +
                "]\n"
                "  intf 4 kind 2 [" +
                text(first) +
                "]\n"
                "elem 5 1 arg 0 flags 4 is_tlv 0\n"
                "  text []\n"
                "  intf 30 kind 1 [  x\n  z\n]\n"
                "  intf 10 kind 1 [  y\n]\n"
                "  keystr [z] [1\n3\n]\n"
                "  keystr [y] [2\n]\n"
                "  key [c\n] id 0 [c\n]\n"
                "  key [a\n] id 0 [a\n]\n"
                "  key [b\n] id 0 [b\n]\n");
}

// Element (5, 1) with one entry of each table, a dependency and a saved copy, behind
// element (5, 2): built alike in both kinds of tree, it encodes to the same bytes.
Tree two_elements(void (*init)(acfg_service_info **)) {
  // Shared by both calls, so the two trees receive the same message bytes.
  static const Bytes message = command_message(90);
  Tree tree = tree_new(init);
  acfg_service_info *hdl = tree.get();
  EXPECT_EQ(acfg_elem_add(hdl, 5, 1, 3), ACFG_OK);
  // Added before (5, 1) is filled, so that every later step works on an element that is no longer
  // the newest. In an owned tree such an element may have to move to gain room, and its encoding
  // must not show it.
  EXPECT_EQ(acfg_elem_add(hdl, 5, 2, 0), ACFG_OK);
  EXPECT_EQ(acfg_elem_intf_dependency_add(hdl, 1, 40), ACFG_OK);
  EXPECT_EQ(acfg_elem_conditional_dependency_add(hdl, 1, 30, 2), ACFG_OK);
  EXPECT_EQ(acfg_elem_str_add(hdl, 1, "line\n"), ACFG_OK);
  EXPECT_EQ(acfg_elem_vlan_key_add_indent(hdl, 1, 10), ACFG_OK);
  EXPECT_EQ(acfg_elem_vdc_key_str_add_indent(hdl, 1, 2, "v\n", 1), ACFG_OK);
  // The tree takes the handle over when this succeeds, so there is no delete here.
  EXPECT_EQ(acfg_elem_tlv_add_indent_old(hdl, 1, handle_of("kept")), ACFG_OK);
  EXPECT_EQ(acfg_elem_ifindex_tlv_add_indent_internal(hdl, 1, 3, message.data()), ACFG_OK);
  return tree;
}

// What an exported element pass leaves in an array of the element's bound.
Bytes element_pass(void (*pass)(acfg_elem_info *, void *, uint32_t), acfg_elem_info *elem,
                   uint32_t bound) {
  // The array starts as zeros, so bytes that a pass leaves unwritten are equal in both results and
  // the comparison can cover the full length.
  Bytes array(4 + bound, 0);
  pass(elem, array.data(), bound);
  return array;
}

// Runs the exported size and write passes on the same element of both trees, with the full tree as
// the reference, and then the two cleanups. The sizes must be read before the dependencies are
// taken off, because the later check subtracts one from the other.
TEST(OwnedTree, ElementPassesWorkOnItsElements) {
  const Tree full = two_elements(acfg_hdl_init), owned = two_elements(acfg_owned_hdl_init);
  acfg_elem_info *full_elem = nullptr, *owned_elem = nullptr;
  // A failed search must end the test, as the passes below work on the pointers it returns.
  ASSERT_EQ(acfg_elem_info_search(full.get(), 5, 1, &full_elem), ACFG_OK);
  ASSERT_EQ(acfg_elem_info_search(owned.get(), 5, 1, &owned_elem), ACFG_OK);
  // Taken from the full tree's element and used for both arrays, which gives them the same length.
  const uint32_t bound = acfg_element_info_tlv_size_get(full_elem);
  EXPECT_EQ(acfg_element_info_tlv_size_get(owned_elem), bound);
  EXPECT_EQ(element_pass(acfg_element_info_tlv_add, owned_elem, bound),
            element_pass(acfg_element_info_tlv_add, full_elem, bound));
  const uint32_t deps = acfg_elem_dependency_info_tlv_size_get(full_elem);
  EXPECT_EQ(acfg_elem_dependency_info_tlv_size_get(owned_elem), deps);
  EXPECT_EQ(element_pass(acfg_elem_dependency_info_tlv_add, owned_elem, deps),
            element_pass(acfg_elem_dependency_info_tlv_add, full_elem, deps));
  // Whole bodies can be compared byte for byte here, unlike in the script test, because no table
  // holds more than one entry and so no order can differ.
  EXPECT_EQ(body_encode(owned.get()), body_encode(full.get()));

  // Taking the dependencies off leaves both trees alike, and their bounds smaller.
  acfg_elem_dependency_cleanup(full_elem);
  acfg_elem_dependency_cleanup(owned_elem);
  // The element's bound must fall by exactly the dependency size measured above, so that size has
  // to be part of the element's own bound.
  EXPECT_EQ(acfg_element_info_tlv_size_get(owned_elem), bound - deps);
  EXPECT_EQ(body_encode(owned.get()), body_encode(full.get()));

  // An owned tree's element goes with its tree only.
  const Bytes before = body_encode(owned.get());
  // On an owned tree's element this call must leave the tree's content alone: the body encoded
  // afterwards still has the same bytes, element (5, 1) included.
  acfg_element_info_cleanup(owned_elem);
  EXPECT_EQ(body_encode(owned.get()), before);
}

}  // namespace
}  // namespace acfg_test
