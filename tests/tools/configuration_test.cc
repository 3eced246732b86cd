// The merged configuration: sections of several elements and services under one heading,
// the order of sections and lines, and text kept as it was sent.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "configuration.h"
#include "printers.h"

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
  std::ostringstream out;
  print_text(out, merge(arrange(responses), name_of, fake_render));
  return out.str();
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
            "snmp-server enable traps\n"
            "vlan 2\n"
            "vlan 10\n"
            "  name ten\n"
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
// that sent some, in dependency order, whatever order the answers came in.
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
            "interface Ethernet1/2\n"
            "  description a\n"
            "  shutdown\n"
            "  switchport access vlan 10\n"
            "  channel-group 5\n"
            "interface Ethernet1/3\n"
            "  channel-group 5\n"
            "interface Ethernet1/10\n"
            "  switchport\n"
            "vlan 10\n"
            "  name ten\n");

  Configuration merged = merge(arrange(responses), name_of, fake_render);
  ASSERT_EQ(merged.sections.size(), 4u);
  const Section &eth2 = merged.sections[0];
  EXPECT_TRUE(eth2.keyed);
  EXPECT_EQ(eth2.heading, "interface Ethernet1/2");
  std::vector<Source> sources;
  for (const Contribution &c : eth2.body) sources.push_back(c.source);
  EXPECT_EQ(sources, (std::vector<Source>{{2001, {5, 1}}, {2002, {6, 1}}, {2003, {7, 1}}}));
}

// An element's own lines end the run of keyed sections before them: sections sort among
// their neighbours, and a section already printed takes the later lines in its place.
TEST(Merge, OwnLinesSeparateRunsOfSections) {
  Element first = element(1, {1, 1});
  first.text = "feature lacp\n";
  first.interfaces = {{10, "  mtu 9216\n", {}}, {2, "  mtu 9216\n", {}}};
  Element second = element(1, {1, 2});  // no own lines: its sections join the run
  second.interfaces = {{3, "  mtu 1500\n", {}}};
  Element third = element(1, {1, 3});
  third.text = "! port-channels\n";
  third.interfaces = {{1, "  lacp rate fast\n", {}}, {2, "  channel-group 1\n", {}}};
  EXPECT_EQ(text_of({{1, 0, {first, second, third}}}),
            "feature lacp\n"
            "interface Ethernet1/2\n"
            "  mtu 9216\n"
            "  channel-group 1\n"
            "interface Ethernet1/3\n"
            "  mtu 1500\n"
            "interface Ethernet1/10\n"
            "  mtu 9216\n"
            "! port-channels\n"
            "interface Ethernet1/1\n"
            "  lacp rate fast\n");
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
               "interface Ethernet1/4\n  hsrp 100\n    priority 110\n\n  no shutdown\n"
               "vdc 3\n  limit 4\n"
               "vlan 10\n  name ten\n"},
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
