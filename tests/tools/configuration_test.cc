// The merged configuration: sections of several elements and services under one heading,
// the order of sections and lines, and text kept as it was sent.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "configuration.h"

namespace {

using namespace acfgctl;

std::string name_of(uint32_t ifindex) {
  return "Ethernet1/" + std::to_string(ifindex);
}

// Renders messages that start with 1 into two lines, the second nested; refuses others.
std::optional<std::string> fake_render(std::span<const uint8_t> message) {
  if (message[0] != 1) return std::nullopt;
  return "rendered " + std::to_string(message.size()) + "\n  nested\n";
}

std::string text_of(const std::vector<Response> &responses) {
  std::string text;
  for (const Section &section : merge(arrange(responses), name_of, fake_render).sections)
    text += section_text(section);
  return text;
}

Element element(uint32_t sap, ElementRef ref) {
  Element e;
  e.sap = sap;
  e.ref = ref;
  return e;
}

// Two elements of one service: 5:2 depends on 5:1 but came first, as services send the
// newest element first.
TEST(Merge, OneServicePrintsInDependencyOrderWithSectionsInNaturalOrder) {
  Element vlans = element(2001, {5, 1});
  vlans.text = "feature vlans\n";
  vlans.keys = {{"vlan 10\n", 10, ""},
                {"vlan 2\n", 2, ""},
                {"snmp-server enable traps\n", 0, "snmp-server enable traps\n"}};
  vlans.key_strings = {{"vlan 10\n", "  name ten\n"}};
  Element ports = element(2001, {5, 2});
  ports.deps = {{{5, 1}, false}};
  ports.text = "! ports";  // no final newline: the printer ends the line
  ports.keys = {{"interface Ethernet1/10\n", 0, "  description uplink\n"}};
  ports.interfaces = {{10, "  switchport\n", {}},
                      {2, "  shutdown\n", {}},
                      {9, "", {{2, 2, 3}}},
                      {3, "", std::vector<uint8_t>()}};
  EXPECT_EQ(text_of({{2001, 0, {ports, vlans}}}),
            "feature vlans\n"
            "vlan 2\n"
            "vlan 10\n"
            "  name ten\n"
            "snmp-server enable traps\n"
            "! ports\n"
            "interface Ethernet1/2\n"
            "  shutdown\n"
            "interface Ethernet1/3\n"
            "  ! no command message\n"
            "interface Ethernet1/9\n"
            "  ! command message, 3 bytes, not rendered\n"
            "interface Ethernet1/10\n"
            "  description uplink\n"
            "  switchport\n");
}

// A switch of three services: each interface once, holding the lines of every element
// that sent some, in dependency order, whatever order the answers came in; the VLAN
// that the interfaces use is defined before them.
TEST(Merge, SectionsOfSeveralServicesPrintOnceUnderTheirHeading) {
  Element channels = element(2003, {7, 1});  // needs the ports and the VLANs
  channels.deps = {{{5, 1}, false}, {{6, 1}, false}};
  channels.interfaces = {{2, "  channel-group 5\n", {}}, {3, "  channel-group 5\n", {}}};
  Element ports = element(2001, {5, 1});
  ports.interfaces = {{10, "  switchport\n", {}}, {2, "  shutdown\n", {}}};
  ports.keys = {{"interface Ethernet1/2\n", 0, "  description a\n"}};
  Element vlans = element(2002, {6, 1});
  vlans.key_strings = {{"interface Ethernet1/2\n", "  switchport access vlan 10\n"},
                       {"vlan 10\n", "  name ten\n"}};
  std::vector<Response> responses = {{2003, 0, {channels}}, {2001, 0, {ports}}, {2002, 0, {vlans}}};

  EXPECT_EQ(text_of(responses),
            "vlan 10\n"
            "  name ten\n"
            "interface Ethernet1/2\n"
            "  description a\n"
            "  shutdown\n"
            "  switchport access vlan 10\n"
            "  channel-group 5\n"
            "interface Ethernet1/3\n"
            "  channel-group 5\n"
            "interface Ethernet1/10\n"
            "  switchport\n");

  Configuration merged = merge(arrange(responses), name_of, fake_render);
  ASSERT_EQ(merged.sections.size(), 4u);
  const Section &eth2 = merged.sections[1];
  EXPECT_TRUE(eth2.keyed);
  EXPECT_EQ(eth2.heading, "interface Ethernet1/2");
  std::vector<Source> sources;
  for (const Contribution &c : eth2.body) sources.push_back(c.source);
  EXPECT_EQ(sources, (std::vector<Source>{{2001, {5, 1}}, {2002, {6, 1}}, {2003, {7, 1}}}));
}

// The interfaces of several elements print in one place, after the own lines of every
// element that opens one of them: here the third, which opens Ethernet1/1.
TEST(Merge, SectionsOfAKindPrintTogetherAfterTheOwnLinesOfTheElementsOpeningThem) {
  Element first = element(1, {1, 1});
  first.text = "feature lacp\n";
  first.interfaces = {{10, "  mtu 9216\n", {}}, {2, "  mtu 9216\n", {}}};
  Element second = element(1, {1, 2});
  second.interfaces = {{3, "  mtu 1500\n", {}}};
  Element third = element(1, {1, 3});
  third.text = "! port-channels\n";
  third.interfaces = {{1, "  lacp rate fast\n", {}}, {2, "  channel-group 1\n", {}}};
  Element fourth = element(1, {1, 4});
  fourth.text = "! done\n";
  EXPECT_EQ(text_of({{1, 0, {first, second, third, fourth}}}),
            "feature lacp\n"
            "! port-channels\n"
            "interface Ethernet1/1\n"
            "  lacp rate fast\n"
            "interface Ethernet1/2\n"
            "  mtu 9216\n"
            "  channel-group 1\n"
            "interface Ethernet1/3\n"
            "  mtu 1500\n"
            "interface Ethernet1/10\n"
            "  mtu 9216\n"
            "! done\n");
}

// An element's own lines are cut into sections at each line that starts flush left.
TEST(Merge, OwnLinesAreSectionsOfTheirFlushLeftLines) {
  Element e = element(1, {1, 1});
  e.text = "  left over\nrouter ospf 1\n  router-id 1.1.1.1\n\n\tarea 0\n!\nhostname h";
  Configuration merged = merge(arrange({{1, 0, {e}}}), name_of, fake_render);
  std::vector<std::optional<std::string>> headings;
  std::vector<std::string> bodies;
  for (const Section &s : merged.sections) {
    EXPECT_FALSE(s.keyed);
    headings.push_back(s.heading);
    bodies.push_back(s.body.at(0).text);
  }
  EXPECT_EQ(headings, (std::vector<std::optional<std::string>>{std::nullopt, "router ospf 1", "!",
                                                               "hostname h"}));
  EXPECT_EQ(bodies, (std::vector<std::string>{"  left over\n", "  router-id 1.1.1.1\n\n\tarea 0\n",
                                              "", ""}));
}

// Elements for the grouping cases: a service, its element's own text, what it sends
// under keys (heading, body), and the elements of its component 1 it depends on.
struct Sent {
  uint32_t sap;
  uint32_t elem_id;
  std::string text;
  std::vector<KeyString> keyed = {};
  std::vector<uint32_t> depends = {};
};

struct Grouping {
  const char *name;
  std::vector<Sent> sent;  // one element each, in the order answered
  std::string printed;
};

void PrintTo(const Grouping &c, std::ostream *os) {
  *os << c.name;
}

class Groups : public testing::TestWithParam<Grouping> {};

TEST_P(Groups, PrintInTheOrderOfASwitch) {
  std::vector<Response> responses;
  for (const Sent &sent : GetParam().sent) {
    Element e = element(sent.sap, {1, sent.elem_id});
    e.text = sent.text;
    e.key_strings = sent.keyed;
    for (uint32_t id : sent.depends) e.deps.push_back({{1, id}, false});
    responses.push_back({sent.sap, 0, {e}});
  }
  EXPECT_EQ(text_of(responses), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Groups,
    testing::Values(
        Grouping{"DefinitionsBeforeInterfaces",
                 {{1,
                   1,
                   "hostname a\n",
                   {{"interface Ethernet1/1\n", "  vrf member red\n"},
                    {"vrf red\n", "  rd 1:1\n"},
                    {"vlan 10\n", "  name ten\n"}}}},
                 "hostname a\nvrf red\n  rd 1:1\nvlan 10\n  name ten\n"
                 "interface Ethernet1/1\n  vrf member red\n"},
        // The interfaces move down to a VRF that an element later in the order defines.
        Grouping{"InterfacesMoveDownToLaterDefinitions",
                 {{1, 1, "hostname a\n", {{"interface Ethernet1/1\n", "  vrf member red\n"}}},
                  {2, 2, "feature vrf\n", {{"vrf red\n", "  rd 1:1\n"}}}},
                 "hostname a\nfeature vrf\nvrf red\n  rd 1:1\n"
                 "interface Ethernet1/1\n  vrf member red\n"},
        // ... but not below the own lines of an element that depends on the interfaces'.
        Grouping{"UnlessADependentStandsBetween",
                 {{1, 1, "hostname a\n", {{"interface Ethernet1/1\n", "  mtu 9216\n"}}},
                  {2, 2, "router ospf 1\n", {}, {1}},
                  {3, 3, "", {{"vrf red\n", "  rd 1:1\n"}}}},
                 "hostname a\ninterface Ethernet1/1\n  mtu 9216\nrouter ospf 1\n"
                 "vrf red\n  rd 1:1\n"},
        // An interface's lines follow the own lines of every element their sender depends
        // on, here the VRF that service 3 defines in its own lines.
        Grouping{"DependencyOrderWins",
                 {{1, 1, "hostname a\n", {{"interface Ethernet1/1\n", "  mtu 9216\n"}}},
                  {3, 3, "vrf context red\n", {}, {1}},
                  {2, 2, "", {{"interface Ethernet1/1\n", "  vrf member red\n"}}, {3}}},
                 "hostname a\nvrf context red\ninterface Ethernet1/1\n  mtu 9216\n"
                 "  vrf member red\n"},
        // Blocks under one heading merge as keyed sections do, a lone line joining them;
        // a block only one element sends stands where it was sent.
        Grouping{"SharedBlocksMergeAndGroup",
                 {{1, 1, "line vty\n  exec-timeout 5\nrouter bgp 1\n  neighbor x\n"},
                  {2, 2, "line vty\n", {{"line console\n", "  speed 9600\n"}}},
                  {3, 3, "router rip\n  version 2\nline vty\n  session-limit 8\n"}},
                 "router bgp 1\n  neighbor x\n"
                 "line console\n  speed 9600\nline vty\n  exec-timeout 5\n  session-limit 8\n"
                 "router rip\n  version 2\n"},
        // A line standing alone prints once; comments and the lines that close a block
        // print wherever they stand, and comment blocks never merge.
        Grouping{"LinesStandingAlonePrintOnce",
                 {{1, 1, "hostname a\n!\nrouter bgp 1\n  x\nexit\n! note\n  y\n"},
                  {2, 2, "hostname a\n!\nrouter rip\n  z\nexit\n! note\n  y\n"}},
                 "hostname a\n!\nrouter bgp 1\n  x\nexit\n! note\n  y\n"
                 "!\nrouter rip\n  z\nexit\n! note\n  y\n"}),
    [](const testing::TestParamInfo<Grouping> &param) { return std::string(param.param.name); });

// A line that several services send standing alone names them all; its text is that of
// the first.
TEST(Merge, ALineStandingAloneKeepsEverySender) {
  Element first = element(2001, {1, 1}), second = element(2002, {2, 1});
  first.text = second.text = "hostname a\n";
  Configuration merged =
      merge(arrange({{2001, 0, {first}}, {2002, 0, {second}}}), name_of, fake_render);
  ASSERT_EQ(merged.sections.size(), 1u);
  EXPECT_EQ(merged.sections[0].body,
            (std::vector<Contribution>{{{2001, {1, 1}}, ""}, {{2002, {2, 1}}, ""}}));
}

struct AsSent {
  const char *name;
  Element element;
  std::string printed;
};

void PrintTo(const AsSent &c, std::ostream *os) {
  *os << c.name;
}

Element with(std::vector<Key> keys, std::vector<KeyString> key_strings,
             std::vector<InterfaceEntry> interfaces, std::optional<std::vector<uint8_t>> message,
             uint32_t is_tlv) {
  Element e = element(1, {1, 1});
  e.keys = std::move(keys);
  e.key_strings = std::move(key_strings);
  e.interfaces = std::move(interfaces);
  e.message = std::move(message);
  e.is_tlv = is_tlv;
  return e;
}

class TextAsSent : public testing::TestWithParam<AsSent> {};

TEST_P(TextAsSent, PrintsWhatTheRecordsSay) {
  EXPECT_EQ(text_of({{1, 0, {GetParam().element}}}), GetParam().printed);
}

const std::vector<uint8_t> saved = {1, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, TextAsSent,
    testing::Values(
        AsSent{"TabBody", with({}, {{"interface eth0\n", "\tip address 10.0.0.1/24\n"}}, {}, {}, 0),
               "interface eth0\n\tip address 10.0.0.1/24\n"},
        AsSent{"FlushLeftKeyString",
               with({}, {{"route-map A permit 10\n", "  match tag 5\nexit\n"}}, {}, {}, 0),
               "route-map A permit 10\n  match tag 5\nexit\n"},
        AsSent{"FlushLeftInterfaceText", with({}, {}, {{4, "mtu 9216\n", {}}}, {}, 0),
               "interface Ethernet1/4\nmtu 9216\n"},
        AsSent{"FlushLeftKeyBody", with({{"vdc 3\n", 0, "limit 4\n"}}, {}, {}, {}, 0),
               "vdc 3\nlimit 4\n"},
        // The service rendered a command tree into the element: its section bodies were
        // made at depth 0.
        AsSent{"RenderedByTheService",
               with({{"vdc 3\n", 0, "limit 4\n"}}, {{"vlan 10\n", "name ten\n"}},
                    {{4, "hsrp 100\n  priority 110\n\nno shutdown\n", {}}}, saved, 0),
               "vdc 3\n  limit 4\n"
               "vlan 10\n  name ten\n"
               "interface Ethernet1/4\n  hsrp 100\n    priority 110\n\n  no shutdown\n"},
        // Messages left for the requester: per-interface ones go one level in under their
        // interface, the element's own one stands at the top.
        AsSent{"RenderedByAcfgctl", with({}, {}, {{4, "", saved}}, saved, 1),
               "rendered 4\n  nested\ninterface Ethernet1/4\n  rendered 4\n    nested\n"}),
    [](const testing::TestParamInfo<AsSent> &param) { return std::string(param.param.name); });

TEST(Merge, EmptyConfigurationPrintsNothing) {
  EXPECT_EQ(text_of({{2001, 0, {}}}), "");
  EXPECT_TRUE(merge(arrange({}), name_of, fake_render).sections.empty());
}

}  // namespace
