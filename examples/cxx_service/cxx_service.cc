// A configuration service in C++, through the C++ layer <acfg/acfg.hpp>. Its generator
// answers with the global lines of a switch, the VLANs the request asks for (a section
// each, rendered from a command tree), and the access ports of the interfaces it asks
// for, which depend on the global element. Ask it with `acfgctl show-run --sap 2002`. It
// stops on SIGTERM or SIGINT.
#include <acfg/platform/cli.h>
#include <acfg/platform/cli_ifname.h>
#include <acfg/platform/msg.h>
#include <acfg/acfg.hpp>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kSap = 2002;
constexpr std::uint32_t kUuid = 510;
constexpr std::uint32_t kElemGlobal = 1;
constexpr std::uint32_t kElemVlans = 2;
constexpr std::uint32_t kElemPorts = 3;

struct Vlan {
  std::uint32_t id;
  const char *name;
};
constexpr std::array<Vlan, 3> kVlans{{{10, "users"}, {20, "voice"}, {30, "printers"}}};

struct Port {
  std::uint32_t slot, port, vlan;
};
constexpr std::array<Port, 3> kPorts{{{1, 1, 10}, {1, 2, 20}, {1, 3, 10}}};

volatile std::sig_atomic_t stopping = 0;

// The VLAN sections: the key line "vlan N" and its body, rendered from a command tree.
void vlans_add(acfg::tree &tree, const acfg::request &request) {
  acfg_elem_add(tree, kUuid, kElemVlans, 0);
  for (const Vlan &vlan : kVlans) {
    if (!request.wants_vlan(vlan.id)) continue;
    acfg_elem_vlan_key_add_indent(tree, kElemVlans, static_cast<std::int32_t>(vlan.id));
    acfg::command body;
    cli_tx_cmd_add(cli_rx_tx_get(body.get()), 0, ("name " + std::string(vlan.name)).c_str());
    acfg_elem_vlan_key_str_tlv_add_indent(tree, kElemVlans, static_cast<std::int32_t>(vlan.id),
                                          body.slot(), 0);
  }
}

// The access ports of the interfaces the request names, or of all of them.
void ports_add(acfg::tree &tree, const acfg::request &request) {
  const acfg::ifindex_list asked = request.ifindexes();
  acfg_elem_add(tree, kUuid, kElemPorts, 0);
  for (const Port &port : kPorts) {
    const std::uint32_t ifindex = ifindex_ethernet(port.slot, port.port);
    if (asked.size() != 0 && !asked.contains(ifindex)) continue;
    const std::string line = "switchport access vlan " + std::to_string(port.vlan) + "\n";
    acfg_elem_ifindex_str_add(tree, kElemPorts, ifindex, line.c_str());
  }
  acfg_elem_dependency_add(tree, kElemPorts, kUuid, kElemGlobal);
}

// The generator: builds the tree and returns it, and the layer answers with it.
acfg::tree generate(const acfg::request &request) {
  acfg::tree tree;
  if (!tree) return tree;  // out of memory: no answer, the requester times out
  acfg_elem_add(tree, kUuid, kElemGlobal, 0);
  acfg_elem_str_add(tree, kElemGlobal, "hostname cxx-switch\n");
  acfg_elem_str_add(tree, kElemGlobal, "feature lacp\n");
  vlans_add(tree, request);
  ports_add(tree, request);
  return tree;
}

}  // namespace

ACFG_GENERATOR(generate)

int main() {
  struct sigaction stop {};
  stop.sa_handler = [](int) { stopping = 1; };
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  msg_handle_t *handle = msg_open(kSap);
  if (handle == nullptr) {  // the transport says why: the SAP is taken, by whom, where
    const char *why = msg_open_failure();
    std::fprintf(stderr, "cxx_service: cannot open SAP %u: %s\n", kSap,
                 why[0] != '\0' ? why : std::strerror(errno));
    return EXIT_FAILURE;
  }
  acfg_srv_init(handle, nullptr);
  std::printf("cxx_service: listening on SAP %u\n", kSap);
  std::fflush(stdout);
  while (!stopping) {
    msg_t *msg = msg_recv(handle, 200);
    if (msg == nullptr) continue;
    acfg_process_msg(handle, msg, 0);  // -1: not a generation request, the service's own
    msg_free(msg);
  }
  msg_close(handle);
  return EXIT_SUCCESS;
}
