// The JSON and DOT presentations of a configuration.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "printers.h"

namespace {

using namespace acfgctl;

// A fixed rule instead of real interface numbering, so that expected names can be written by hand:
// ifindex 10 gives "Ethernet1/10".
std::string name_of(uint32_t ifindex) {
  return "Ethernet1/" + std::to_string(ifindex);
}

// Two elements of one service: 5:2 depends on 5:1 but came first, as services send the
// newest element first.
// Renders only messages of three bytes, so that both outcomes show.
std::optional<std::string> render_three(std::span<const uint8_t> message) {
  // With no rendering the printer writes a null "message", while "message_hex" still carries the
  // bytes.
  if (message.size() != 3) return std::nullopt;
  // The first byte is written in decimal, so {1, 2, 3} gives "rendered 1".
  return "rendered " + std::to_string(message[0]) + "\n";
}

// Within the response, ports has index 0 and vlans index 1. After arrange() the order is the
// reverse, since 5:2 needs 5:1 first; the tests index both, so keep the two orders apart.
std::vector<Response> sample() {
  Element vlans;
  vlans.sap = 2001;
  vlans.ref = {5, 1};
  vlans.text = "feature vlans\n";
  // Given out of order on purpose: the JSON test expects the snmp-server key first and "vlan 2"
  // next.
  vlans.keys = {{"vlan 10\n", 10, ""},
                {"vlan 2\n", 2, ""},
                {"snmp-server enable traps\n", 0, "snmp-server enable traps\n"}};
  vlans.key_strings = {{"vlan 10\n", "  name ten\n"}};

  Element ports;
  ports.sap = 2001;
  ports.ref = {5, 2};
  ports.elem_arg = 4;
  ports.flags = 0x4;
  // No element here has the reference 9:40, so this conditional dependency yields the
  // missing_target problem in JSON and the dotted node in DOT.
  ports.deps = {{{5, 1}, false}, {{9, 40}, true}};
  ports.text = "! ports";  // no final newline: the printer ends the line
  ports.keys = {{"interface Ethernet1/10\n", 0, "  description uplink\n"}};
  // Also out of order: 10, 2, 9, 3 must come out as 2, 3, 9, 10. An entry whose last member is {}
  // has no message and is printed with its text. The entry for 3 spells out an empty vector
  // because {} would mean no message, whereas it has one of zero bytes.
  ports.interfaces = {{10, "  switchport\n", {}},
                      {2, "  shutdown\n", {}},
                      {9, "", {{1, 2, 3}}},
                      {3, "", std::vector<uint8_t>()}};
  return {{2001, 0, {ports, vlans}}};
}

TEST(JsonPrinter, CarriesEveryFieldOfEveryElement) {
  std::vector<Response> responses = sample();
  // This sets the message of ports, which is doc["elements"][1] in the output. Two bytes are not
  // three, so render_three declines and only the hex "ab01" shows.
  responses[0].elements[0].message = std::vector<uint8_t>{0xAB, 0x01};
  std::ostringstream out;
  print_json(out, arrange(responses), {}, name_of, render_three);
  nlohmann::json doc = nlohmann::json::parse(out.str());

  EXPECT_EQ(doc["responses"], nlohmann::json::parse(R"([{"sap": 2001, "status": 0}])"));
  ASSERT_EQ(doc["elements"].size(), 2u);
  EXPECT_EQ(doc["elements"][0]["elem_id"], 1);
  const nlohmann::json &ports = doc["elements"][1];
  // Comparing the whole object makes a missing field fail, and an unexpected one too.
  EXPECT_EQ(ports, nlohmann::json::parse(R"({
    "sap": 2001, "uuid": 5, "elem_id": 2, "elem_arg": 4, "flags": 4, "is_tlv": 0,
    "dependencies": [{"uuid": 5, "elem_id": 1, "conditional": false},
                     {"uuid": 9, "elem_id": 40, "conditional": true}],
    "text": "! ports", "message": null, "message_hex": "ab01",
    "keys": [{"key": "interface Ethernet1/10\n", "id": 0, "lines": "  description uplink\n"}],
    "key_strings": [],
    "interfaces": [{"ifindex": 2, "name": "Ethernet1/2", "text": "  shutdown\n"},
                   {"ifindex": 3, "name": "Ethernet1/3", "message": null, "message_hex": ""},
                   {"ifindex": 9, "name": "Ethernet1/9", "message": "rendered 1\n",
                    "message_hex": "010203"},
                   {"ifindex": 10, "name": "Ethernet1/10", "text": "  switchport\n"}]})"));
  // An element without a message has null for both fields, unlike interface 3 above, whose empty
  // message gives "message_hex" as an empty string.
  EXPECT_EQ(doc["elements"][0]["message"], nullptr);
  EXPECT_EQ(doc["elements"][0]["message_hex"], nullptr);
  EXPECT_EQ(doc["elements"][0]["keys"][0]["key"], "snmp-server enable traps\n");
  EXPECT_EQ(doc["elements"][0]["keys"][1]["key"], "vlan 2\n");
  EXPECT_EQ(doc["problems"], nlohmann::json::parse(R"([{"kind": "missing_target",
    "element": {"uuid": 5, "elem_id": 2}, "target": {"uuid": 9, "elem_id": 40}}])"));
}

// JSON carries only UTF-8: a text that is not has its bad bytes replaced, and its bytes
// whole beside it, so that nothing is lost; a text that is UTF-8 has nothing beside it.
TEST(JsonPrinter, KeepsTextThatIsNotUtf8Losslessly) {
  Element e;
  // 0xFF can occur nowhere in UTF-8, while the é in the key string below is the valid pair C3 A9.
  e.text = "name \xff\n";
  e.key_strings = {{"vlan 10\n", "  name caf\xc3\xa9\n"}};
  std::vector<Response> responses = {{1, 0, {e}}};
  std::ostringstream out;
  print_json(out, arrange(responses), {{{1, ServiceState::answered, ""}}, false}, name_of,
             render_three);
  const nlohmann::json element = nlohmann::json::parse(out.str())["elements"][0];
  // EF BF BD is U+FFFD, the replacement character, put in place of the one bad byte. The hex on
  // the next line still has the original ff between 20 and 0a.
  EXPECT_EQ(element["text"], "name \xEF\xBF\xBD\n");
  EXPECT_EQ(element["text_hex"], "6e616d6520ff0a");
  // Equality with an object of just these two members also proves that no hex field was added for
  // valid text.
  EXPECT_EQ(element["key_strings"][0],
            nlohmann::json({{"key", "vlan 10\n"}, {"text", "  name caf\xc3\xa9\n"}}));
}

// Each element depends on the other, so no order satisfies both; the two are expected in a single
// problem, not one apiece.
TEST(JsonPrinter, ListsACycleByItsMembers) {
  Element a, b;
  a.ref = {1, 1};
  b.ref = {1, 2};
  a.deps = {{{1, 2}, false}};
  b.deps = {{{1, 1}, false}};
  std::vector<Response> responses = {{1, 0, {a, b}}};
  std::ostringstream out;
  print_json(out, arrange(responses), {}, name_of, render_three);
  EXPECT_EQ(nlohmann::json::parse(out.str())["problems"],
            nlohmann::json::parse(R"([{"kind": "cycle",
    "elements": [{"uuid": 1, "elem_id": 1}, {"uuid": 1, "elem_id": 2}]}])"));
}

// The exact text is compared, so the order of lines counts as well. Dashed marks the conditional
// dependency. The absent target 9:40 is drawn dotted and without a service number, as no element
// tells which service it would belong to.
TEST(DotPrinter, DrawsOneEdgePerDependencyWithStyles) {
  std::vector<Response> responses = sample();
  responses[0].elements[0].deps.push_back({{5, 1}, false});  // recorded twice: one edge
  std::ostringstream out;
  print_dot(out, arrange(responses));
  EXPECT_EQ(out.str(),
            "digraph acfg {\n"
            "  node [shape=box];\n"
            "  \"2001/5:1\";\n"
            "  \"2001/5:2\";\n"
            "  \"2001/5:2\" -> \"2001/5:1\";\n"
            "  \"9:40\" [style=dotted];\n"
            "  \"2001/5:2\" -> \"9:40\" [style=dashed];\n"
            "}\n");
}

// Two services that send the same uuid and element id are two nodes, and a dependency on
// that element points at both.
TEST(DotPrinter, KeepsTheElementsOfEachServiceApart) {
  // A dependency holds only uuid and element id, no service. So 5:1 matches the element of service
  // 26 as well as that of 70, although the dependent element itself belongs to 70.
  Element first, second, dependent;
  first.sap = 26;
  second.sap = 70;
  first.ref = second.ref = {5, 1};
  dependent.sap = 70;
  dependent.ref = {7, 1};
  dependent.deps = {{{5, 1}, false}};
  std::vector<Response> responses = {{26, 0, {first}}, {70, 0, {second, dependent}}};
  std::ostringstream out;
  print_dot(out, arrange(responses));
  EXPECT_EQ(out.str(),
            "digraph acfg {\n"
            "  node [shape=box];\n"
            "  \"26/5:1\";\n"
            "  \"70/5:1\";\n"
            "  \"70/7:1\";\n"
            "  \"70/7:1\" -> \"26/5:1\";\n"
            "  \"70/7:1\" -> \"70/5:1\";\n"
            "}\n");
}

}  // namespace
