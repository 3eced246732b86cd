// A service for acfgctl's tests, built as services are: it starts the library with
// acfg_srv_init, hands every message to acfg_process_msg, and its generator hook answers
// with a known element tree, built with the library's element operations and sent with
// acfg_respond.
//
//   acfgctl_test_service SAP MODE [UUID [DELAY_MS [DEPENDS]]]
//
// MODE: tree       the known tree of component UUID (default 5), echoing the filters
//       changed    that tree after a change of some of its sections
//       status     the same tree with response status ACFG_E_NOT_FOUND
//       lacp       the port channels of that switch: element (UUID, 1), which needs the
//                  ports of component 5, adds lines to interfaces of theirs and its own
//       as-sent    sections whose bodies start with a tab or flush left, as the generator
//                  gives them, and one that the service renders from a command tree
//       messages   one element whose saved message and per-interface entries are command
//                  messages left for the requester to render
//       big        one element of many lines, sent in several chunks
//       controls   one element whose lines hold terminal control bytes
//       acl        an access list of two lines, deny then permit; acl-swapped: permit first
//       vty        a "line vty" section of the element's own lines, its body naming UUID
//       malformed  one chunk whose body holds a record of an unknown type
//       silent     reads requests and never answers
//       file:PATH  the configuration text of the file, as a service that keeps its
//                  configuration in one element (UUID, 1) sends it: each flush-left
//                  "interface NAME" block (also spelt "int NAME") under that interface's
//                  key, by index when NAME is an interface name; "vlan N" and "vrf NAME"
//                  blocks as their keyed sections; every other line as the element's
//                  text, but for empty lines and lines "!", which only lay the file out
// With DELAY_MS, each answer starts that long after its request, as a busy service's.
// DEPENDS lists, comma-separated, the components whose element 1 the file's element
// depends on.
// It prints "ready" once its SAP is bound and serves until it is killed.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "acfg/elem.h"
#include "acfg/render.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "acfg/service.h"
#include "platform/cli.h"
#include "platform/cli_ifname.h"
#include "platform/msg.h"

namespace {

// Lines that show which filters arrived, so the tests can see the request end to end.
std::string filter_lines(const msg_t *request) {
  std::string lines;
  if (acfg_gen_is_per_vlan(request)) {
    acfg_vlan_bmp bmp;
    acfg_req_vlan_list_get(request, &bmp);
    lines += "! vlans";
    for (int vlan = 1; vlan < 4095; ++vlan)
      if (bmp.bits[vlan / 8] & (0x80 >> (vlan % 8))) lines += " " + std::to_string(vlan);
    lines += "\n";
  }
  char profile[128];
  if (*acfg_req_profile_name_get(request, profile))
    lines += "! profile " + std::string(profile) + "\n";
  acfg_ifindex_list list;
  acfg_req_ifindex_list_get(request, &list);
  if (list.count > 0) {
    lines += "! interfaces";
    for (int32_t i = 0; i < list.count; ++i) {
      char name[IFNAME_MAX];
      ifindex_to_name(name, sizeof name, list.ifindexes[i]);
      lines += std::string(" ") + name;
    }
    lines += "\n";
  }
  free(list.ifindexes);
  return lines;
}

// Element 2 is made first and depends on element 1, so the printed order must come from
// the dependency, not from the order of the answer.
// Changed, it is that tree after an operator's change: Ethernet1/2 brought up with an
// MTU, VLAN 2 gone and VLAN 30 new.
void build_tree(acfg_service_info *hdl, uint32_t uuid, const msg_t *request, bool changed) {
  uint32_t eth2 = ifindex_ethernet(1, 2), eth10 = ifindex_ethernet(1, 10);
  acfg_elem_add(hdl, uuid, 2, 4);
  acfg_elem_str_add(hdl, 2, "! interfaces\n");
  acfg_elem_ifindex_str_add(hdl, 2, eth10, "switchport\n");
  acfg_elem_ifindex_str_add(hdl, 2, eth2, changed ? "no shutdown\n" : "shutdown\n");
  if (changed) acfg_elem_ifindex_str_add(hdl, 2, eth2, "mtu 9216\n");
  acfg_elem_ifindex_key_add_indent(hdl, 2, eth10, "  description uplink\n");
  acfg_elem_dependency_add(hdl, 2, uuid, 1);
  acfg_elem_intf_dependency_add(hdl, 2, 40);
  acfg_elem_dependency_add(hdl, 2, 9, 40);  // no service sends it

  acfg_elem_add(hdl, uuid, 1, 0);
  acfg_elem_str_add(hdl, 1, "feature vlans\n");
  acfg_elem_str_add(hdl, 1, filter_lines(request).c_str());
  acfg_elem_vlan_key_add_indent(hdl, 1, 10);
  acfg_elem_vlan_key_add_indent(hdl, 1, changed ? 30 : 2);
  acfg_elem_vlan_key_str_add_indent(hdl, 1, 10, "name ten\n", 1);
}

void build_lacp(acfg_service_info *hdl, uint32_t uuid) {
  acfg_elem_add(hdl, uuid, 1, 0);
  acfg_elem_str_add(hdl, 1, "feature lacp\n");
  acfg_elem_dependency_add(hdl, 1, 5, 2);
  acfg_elem_ifindex_str_add(hdl, 1, ifindex_ethernet(1, 3), "channel-group 5\n");
  acfg_elem_ifindex_str_add(hdl, 1, ifindex_ethernet(1, 2), "channel-group 5\n");
  acfg_elem_ifindex_key_str_add_indent(hdl, 1, ifindex_port_channel(5), "lacp rate fast\n", 1);
}

// A command handle holding commands, each at its depth.
acfg_tlv_hdl *handle_of(std::initializer_list<std::pair<uint32_t, const char *>> commands) {
  acfg_tlv_hdl *handle = acfg_tlv_hdl_init();
  for (const auto &[depth, text] : commands) cli_tx_cmd_add(cli_rx_tx_get(handle), depth, text);
  return handle;
}

void build_messages(acfg_service_info *hdl, uint32_t uuid) {
  acfg_elem_add(hdl, uuid, 3, 0);
  acfg_elem_str_add(hdl, 3, "! trunks\n");
  acfg_tlv_hdl *saved = handle_of({{0, "spanning-tree mode mst"}});
  if (acfg_elem_tlv_add_indent_old(hdl, 3, saved) != 0) acfg_tlv_hdl_delete(saved);
  acfg_elem_ifindex_tlv_add_indent_old(
      hdl, 3, ifindex_ethernet(1, 3),
      handle_of({{0, "switchport mode trunk"}, {1, "switchport trunk allowed vlan 10"}}), 0);
  acfg_elem_ifindex_tlv_add_indent_old(hdl, 3, ifindex_port_channel(20),
                                       handle_of({{0, "lacp rate fast"}}), 0);
}

void build_as_sent(acfg_service_info *hdl, uint32_t uuid) {
  acfg_elem_add(hdl, uuid, 1, 0);
  acfg_elem_key_str_add_indent(hdl, 1, "interface eth0\n", "\tip address 10.0.0.1/24\n", 0);
  acfg_elem_key_str_add_indent(hdl, 1, "route-map A permit 10\n", "match tag 5\n", 1);
  acfg_elem_key_str_add_indent(hdl, 1, "route-map A permit 10\n", "exit\n", 0);
  acfg_elem_add(hdl, uuid, 2, 0);
  acfg_tlv_hdl *slot = handle_of({{0, "hsrp 100"}, {1, "priority 110"}});
  acfg_elem_ifindex_tlv_add_indent(hdl, 2, ifindex_vlan(100), &slot, 0);
  acfg_tlv_hdl_delete(slot);
}

void build_big(acfg_service_info *hdl, uint32_t uuid) {
  acfg_elem_add(hdl, uuid, 1, 0);
  for (int i = 0; i < 4000; ++i) {
    std::string line = "ip route 10." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
                       ".0/24 192.0.2.1 name static-route-" + std::to_string(i) + "\n";
    acfg_elem_str_add(hdl, 1, line.c_str());
  }
}

// Lines with escape sequences a terminal would obey, a carriage return, DEL, the C1 CSI
// and a byte that is not UTF-8, between a tab and text that stay as they are.
void build_controls(acfg_service_info *hdl, uint32_t uuid) {
  acfg_elem_add(hdl, uuid, 1, 0);
  acfg_elem_str_add(hdl, 1, "hostname \x1b]0;owned\x07sw1\n");
  acfg_elem_str_add(hdl, 1,
                    "banner \x1b[2J\rcaf\xc3\xa9\t\x7f\xc2\x9b"
                    "1m\xff\n");
}

// Two lines whose order decides what the access list does.
void build_acl(acfg_service_info *hdl, uint32_t uuid, bool swapped) {
  acfg_elem_add(hdl, uuid, 1, 0);
  const char *deny = "access-list 1 deny 10.0.0.0/8\n", *permit = "access-list 1 permit any\n";
  acfg_elem_str_add(hdl, 1, swapped ? permit : deny);
  acfg_elem_str_add(hdl, 1, swapped ? deny : permit);
}

// The same heading as other services send, with a body of its own.
void build_vty(acfg_service_info *hdl, uint32_t uuid) {
  acfg_elem_add(hdl, uuid, 1, 0);
  acfg_elem_str_add(hdl, 1, ("line vty\n  session-limit " + std::to_string(uuid) + "\n").c_str());
}

// One chunk carrying a body of 20 bytes: status, a length word of 12 and one record of
// type 9, which no sender writes.
void send_malformed(msg_handle_t *handle, const msg_t *request) {
  uint32_t reply_sap;
  std::memcpy(&reply_sap, msg_payload_get(request), sizeof reply_sap);
  const uint32_t words[] = {1, 20, msg_sap_get(handle), 20, 0, 12, 9, 4, 0};
  msg_send(handle, MSG_NODE_LOCAL, reply_sap, ACFG_OPC_RESPONSE, words, sizeof words, nullptr,
           nullptr, nullptr);
}

// A flush-left line and the indented lines below it.
struct Block {
  std::string heading;
  std::string body;
};

std::vector<Block> blocks_of(const std::string &text) {
  std::vector<Block> blocks;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line == "!") continue;
    bool opens = line[0] != ' ' && line[0] != '\t';
    if (opens || blocks.empty()) blocks.push_back({opens ? line : "", ""});
    if (!opens) blocks.back().body += line + "\n";
  }
  return blocks;
}

// The text after `word` and a blank at the start of heading, or nothing.
std::optional<std::string> argument_of(const std::string &heading, const char *word) {
  const std::string prefix = std::string(word) + " ";
  if (!heading.starts_with(prefix)) return std::nullopt;
  return heading.substr(prefix.size());
}

void build_from_file(acfg_service_info *hdl, uint32_t uuid, const std::string &path,
                     const std::string &depends) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  acfg_elem_add(hdl, uuid, 1, 0);
  for (const Block &block : blocks_of(text.str())) {
    std::optional<std::string> name = argument_of(block.heading, "interface");
    if (!name) name = argument_of(block.heading, "int");
    std::optional<std::string> vlan = argument_of(block.heading, "vlan");
    std::optional<std::string> vrf = argument_of(block.heading, "vrf");
    uint32_t ifindex;
    if (name && ifindex_from_name(name->c_str(), &ifindex) == 0) {
      acfg_elem_ifindex_str_add_indent(hdl, 1, ifindex, block.body.c_str(), 0);
    } else if (name) {
      acfg_elem_key_str_add_indent(hdl, 1, ("interface " + *name + "\n").c_str(),
                                   block.body.c_str(), 0);
    } else if (vlan && vlan->find_first_not_of("0123456789") == std::string::npos) {
      int32_t number = std::stoi(*vlan);
      acfg_elem_vlan_key_add_indent(hdl, 1, number);
      if (!block.body.empty())
        acfg_elem_vlan_key_str_add_indent(hdl, 1, number, block.body.c_str(), 0);
    } else if (vrf) {
      acfg_elem_vrf_key_add_indent(hdl, 1, vrf->c_str());
      if (!block.body.empty())
        acfg_elem_vrf_key_str_add_indent(hdl, 1, vrf->c_str(), block.body.c_str(), 0);
    } else {
      acfg_elem_str_add(hdl, 1,
                        ((block.heading.empty() ? "" : block.heading + "\n") + block.body).c_str());
    }
  }
  std::istringstream components(depends);
  for (std::string component; std::getline(components, component, ',');)
    acfg_elem_dependency_add(hdl, 1, static_cast<uint32_t>(std::stoul(component)), 1);
}

struct Options {
  std::string mode;
  uint32_t uuid;
  unsigned delay_ms;
  std::string depends;
};

}  // namespace

// The generator hook; the library finds it among the program's exported symbols and
// calls it with the Options given to acfg_process_msg.
extern "C" __attribute__((visibility("default"))) int32_t acfgcb_cfg_gen(msg_handle_t *handle,
                                                                         msg_t *request,
                                                                         uintptr_t ctx) {
  const Options &options = *reinterpret_cast<const Options *>(ctx);
  if (options.mode == "silent") return 0;
  if (options.delay_ms > 0) usleep(options.delay_ms * 1000u);
  if (options.mode == "malformed") {
    send_malformed(handle, request);
    return 0;
  }
  acfg_service_info *hdl = nullptr;
  acfg_hdl_init(&hdl);
  if (!hdl) return -1;
  if (options.mode.starts_with("file:"))
    build_from_file(hdl, options.uuid, options.mode.substr(5), options.depends);
  else if (options.mode == "big")
    build_big(hdl, options.uuid);
  else if (options.mode == "lacp")
    build_lacp(hdl, options.uuid);
  else if (options.mode == "as-sent")
    build_as_sent(hdl, options.uuid);
  else if (options.mode == "messages")
    build_messages(hdl, options.uuid);
  else if (options.mode == "controls")
    build_controls(hdl, options.uuid);
  else if (options.mode == "acl" || options.mode == "acl-swapped")
    build_acl(hdl, options.uuid, options.mode == "acl-swapped");
  else if (options.mode == "vty")
    build_vty(hdl, options.uuid);
  else
    build_tree(hdl, options.uuid, request, options.mode == "changed");
  if (options.mode == "status") acfg_set_response_status(hdl, ACFG_E_NOT_FOUND);
  return static_cast<int32_t>(acfg_respond(hdl, handle, request));
}

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SAP MODE [UUID [DELAY_MS [DEPENDS]]]\n", argv[0]);
    return 2;
  }
  uint32_t sap = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0));
  Options options{argv[2], argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 0)) : 5,
                  argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 0)) : 0,
                  argc > 5 ? argv[5] : ""};

  msg_handle_t *handle = msg_open(sap);
  if (!handle) {
    std::perror("msg_open");
    return 1;
  }
  acfg_srv_init(handle, nullptr);
  std::printf("ready\n");
  std::fflush(stdout);

  while (msg_t *message = msg_recv(handle, -1)) {
    acfg_process_msg(handle, message, reinterpret_cast<uintptr_t>(&options));
    msg_free(message);
  }
  msg_close(handle);
  return 0;
}
