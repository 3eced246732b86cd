/* The sample service's running configuration, as an operator of a top-of-rack switch sees
 * it: global lines, tenant VRFs, a thousand VLANs with the VLAN configuration of a few, the
 * ports of four line cards, the gateway interfaces of the first VLANs, the routing
 * protocols and the SNMP traps. Sections written as text and sections rendered from
 * command trees sit side by side, and the elements name the elements that must be applied
 * before them. The answer is well over one response chunk, so the requester sees it
 * arrive in several. Everything here is fixed: every request gets the same answer. */
#include "sample_config.h"

#include <acfg/acfg.h>

#include <stdarg.h>
#include <stdio.h>

#include "platform/cli.h"
#include "platform/cli_ifname.h"

#define SAMPLE_UUID 300u

/* Elements, numbered in the order they are built. */
enum sample_elem {
  ELEM_GLOBAL = 1,
  ELEM_VRFS = 2,
  ELEM_VLANS = 3,
  ELEM_VLAN_CONFIG = 4,
  ELEM_INTERFACES = 5,
  ELEM_GATEWAYS = 6,
  ELEM_ROUTING = 7
};

/* The service's own property bit: the element configures the switch as a whole. */
enum { PROP_SWITCH_WIDE = 0x10u };

enum {
  VRF_COUNT = 6,
  ROUTE_COUNT = 30,
  VLAN_COUNT = 1000,
  SLOT_COUNT = 4,
  PORT_COUNT = 48,
  UPLINK_FIRST_PORT = 45, /* the last ports of the last card are routed uplinks */
  SPINE_COUNT = 2,
  GATEWAY_FIRST_VLAN = 100,
  GATEWAY_COUNT = 24,
  CONFIGURED_VLAN_COUNT = 6
};

/* The tenant VRF of a gateway VLAN: the VLANs are dealt out to the tenants in turn. */
static int vrf_of_vlan(int vlan) {
  return vlan % VRF_COUNT + 1;
}

static void vrf_name(char *name, size_t size, int vrf) {
  snprintf(name, size, "tenant-%d", vrf);
}

/* Appends one command, formatted, at depth to the command tree of handle. A null handle
 * (none could be made) takes nothing, and its rendering then reports it. */
static void command_add(acfg_tlv_hdl *handle, uint32_t depth, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
static void command_add(acfg_tlv_hdl *handle, uint32_t depth, const char *format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  cli_tx_cmd_add(cli_rx_tx_get(handle), depth, text);
}

static void add_global(acfg_service_info *hdl) {
  static const char *const lines[] = {
      "hostname demo-switch\n",
      "feature lacp\n",
      "feature interface-vlan\n",
      "feature hsrp\n",
      "feature ospf\n",
      "feature bgp\n",
      "ip domain-name example.net\n",
      "spanning-tree mode mst\n",
  };
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_GLOBAL, 0);
  for (size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i)
    acfg_elem_str_add(hdl, ELEM_GLOBAL, lines[i]);
  acfg_elem_property_set(hdl, ELEM_GLOBAL, PROP_SWITCH_WIDE);
}

static void add_vrfs(acfg_service_info *hdl) {
  char name[32], line[64];
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_VRFS, 0);
  for (int vrf = 1; vrf <= VRF_COUNT; ++vrf) {
    vrf_name(name, sizeof name, vrf);
    acfg_elem_vrf_key_add_indent(hdl, ELEM_VRFS, name);
    snprintf(line, sizeof line, "rd 65000:%d\n", vrf);
    acfg_elem_vrf_key_str_add_indent(hdl, ELEM_VRFS, name, line, 1);
    for (int route = 1; route <= ROUTE_COUNT; ++route) {
      snprintf(line, sizeof line, "ip route 172.%d.%d.0/24 10.%d.0.254\n", 16 + vrf, route, vrf);
      acfg_elem_vrf_key_str_add_indent(hdl, ELEM_VRFS, name, line, 1);
    }
  }
}

static void add_vlans(acfg_service_info *hdl) {
  char line[64];
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_VLANS, 0);
  for (int32_t vlan = 1; vlan <= VLAN_COUNT; ++vlan) {
    acfg_elem_vlan_key_add_indent(hdl, ELEM_VLANS, vlan);
    snprintf(line, sizeof line, "name vlan-%04d\n", (int)vlan);
    acfg_elem_vlan_key_str_add_indent(hdl, ELEM_VLANS, vlan, line, 1);
  }
}

/* IGMP snooping of the first gateway VLANs, which need those VLANs to exist. */
static void add_vlan_configuration(acfg_service_info *hdl) {
  char line[64];
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_VLAN_CONFIG, 0);
  acfg_elem_dependency_add(hdl, ELEM_VLAN_CONFIG, SAMPLE_UUID, ELEM_VLANS);
  for (int32_t vlan = GATEWAY_FIRST_VLAN; vlan < GATEWAY_FIRST_VLAN + CONFIGURED_VLAN_COUNT;
       ++vlan) {
    acfg_elem_vlan_config_key_add_indent(hdl, ELEM_VLAN_CONFIG, vlan);
    acfg_elem_vlan_config_key_str_add_indent(hdl, ELEM_VLAN_CONFIG, vlan, "ip igmp snooping\n", 1);
    snprintf(line, sizeof line, "ip igmp snooping querier 10.%d.%d.2\n", vrf_of_vlan(vlan),
             (int)vlan);
    acfg_elem_vlan_config_key_str_add_indent(hdl, ELEM_VLAN_CONFIG, vlan, line, 1);
  }
}

static void add_access_port(acfg_service_info *hdl, uint32_t slot, uint32_t port) {
  char line[64];
  const uint32_t ifindex = ifindex_ethernet(slot, port);
  snprintf(line, sizeof line, "description server %u-%u\n", slot, port);
  acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, line, 1);
  snprintf(line, sizeof line, "switchport access vlan %u\n", (slot - 1) * PORT_COUNT + port);
  acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, line, 1);
  acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, "no shutdown\n", 1);
}

/* A routed uplink: the first two go to the spines, the others to the border routers of
 * the first tenants. */
static void add_uplink_port(acfg_service_info *hdl, uint32_t slot, uint32_t port) {
  char line[64], name[32];
  const uint32_t ifindex = ifindex_ethernet(slot, port);
  const uint32_t uplink = port - UPLINK_FIRST_PORT + 1;
  if (uplink <= SPINE_COUNT) {
    snprintf(line, sizeof line, "description spine-%u\n", uplink);
    acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, line, 1);
    acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, "no switchport\n", 1);
    snprintf(line, sizeof line, "ip address 192.0.2.%u/31\n", 2 * uplink);
  } else {
    const int vrf = (int)(uplink - SPINE_COUNT);
    vrf_name(name, sizeof name, vrf);
    snprintf(line, sizeof line, "description border %s\n", name);
    acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, line, 1);
    acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, "no switchport\n", 1);
    snprintf(line, sizeof line, "vrf member %s\n", name);
    acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, line, 1);
    snprintf(line, sizeof line, "ip address 198.51.100.%d/31\n", 2 * vrf - 2);
  }
  acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, line, 1);
  acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, "no shutdown\n", 1);
}

/* Each port is a section of its own, with an MTU kept per interface; the ports need their
 * VLANs, their VRFs and their line cards first. */
static void add_interfaces(acfg_service_info *hdl) {
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_INTERFACES, 0);
  acfg_elem_dependency_add(hdl, ELEM_INTERFACES, SAMPLE_UUID, ELEM_VLANS);
  acfg_elem_dependency_add(hdl, ELEM_INTERFACES, SAMPLE_UUID, ELEM_VRFS);
  for (uint32_t slot = 1; slot <= SLOT_COUNT; ++slot) {
    acfg_elem_intf_dependency_add(hdl, ELEM_INTERFACES, slot);
    for (uint32_t port = 1; port <= PORT_COUNT; ++port) {
      if (slot == SLOT_COUNT && port >= UPLINK_FIRST_PORT)
        add_uplink_port(hdl, slot, port);
      else
        add_access_port(hdl, slot, port);
      acfg_elem_ifindex_str_add(hdl, ELEM_INTERFACES, ifindex_ethernet(slot, port), "mtu 9216\n");
    }
  }
}

/* The gateway of a VLAN: its VLAN interface, built as a command tree and rendered into
 * the interface's entry. */
static void add_gateway(acfg_service_info *hdl, acfg_tlv_hdl **slot, int vlan) {
  char name[32];
  const int vrf = vrf_of_vlan(vlan);
  vrf_name(name, sizeof name, vrf);
  command_add(*slot, 0, "description gateway vlan-%04d", vlan);
  command_add(*slot, 0, "vrf member %s", name);
  command_add(*slot, 0, "ip address 10.%d.%d.2/24", vrf, vlan);
  command_add(*slot, 0, "hsrp %d", vlan);
  command_add(*slot, 1, "priority 110");
  command_add(*slot, 1, "ip 10.%d.%d.1", vrf, vlan);
  command_add(*slot, 0, "no shutdown");
  acfg_elem_ifindex_tlv_add_indent(hdl, ELEM_GATEWAYS, ifindex_vlan((uint32_t)vlan), slot, 0);
}

static void add_gateways(acfg_service_info *hdl) {
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_GATEWAYS, 0);
  acfg_elem_dependency_add(hdl, ELEM_GATEWAYS, SAMPLE_UUID, ELEM_VLANS);
  acfg_elem_dependency_add(hdl, ELEM_GATEWAYS, SAMPLE_UUID, ELEM_VRFS);
  acfg_tlv_hdl *slot = acfg_tlv_hdl_init();
  for (int vlan = GATEWAY_FIRST_VLAN; vlan < GATEWAY_FIRST_VLAN + GATEWAY_COUNT; ++vlan)
    add_gateway(hdl, &slot, vlan);
  acfg_tlv_hdl_delete(slot);
}

static void add_ospf(acfg_tlv_hdl *tree) {
  command_add(tree, 0, "router ospf 1");
  command_add(tree, 1, "router-id 192.0.2.1");
  command_add(tree, 1, "log-adjacency-changes");
  command_add(tree, 1, "area 0.0.0.0 authentication message-digest");
  command_add(tree, 1, "vrf tenant-1");
  command_add(tree, 2, "area 0.0.0.1 nssa");
  command_add(tree, 2, "redistribute static route-map TENANT-STATIC");
}

static void add_bgp(acfg_tlv_hdl *tree) {
  char name[32];
  command_add(tree, 0, "router bgp 65000");
  command_add(tree, 1, "router-id 192.0.2.1");
  command_add(tree, 1, "address-family ipv4 unicast");
  command_add(tree, 2, "network 10.0.0.0/8");
  command_add(tree, 2, "maximum-paths 4");
  for (int spine = 1; spine <= SPINE_COUNT; ++spine) {
    command_add(tree, 1, "neighbor 192.0.2.%d", 2 * spine + 1);
    command_add(tree, 2, "remote-as 6500%d", spine);
    command_add(tree, 2, "description spine-%d", spine);
    command_add(tree, 2, "address-family ipv4 unicast");
    command_add(tree, 3, "route-map EDGE-IN in");
    command_add(tree, 3, "send-community");
  }
  for (int vrf = 1; vrf <= VRF_COUNT; ++vrf) {
    vrf_name(name, sizeof name, vrf);
    command_add(tree, 1, "vrf %s", name);
    command_add(tree, 2, "address-family ipv4 unicast");
    command_add(tree, 3, "redistribute direct route-map TENANT-%d", vrf);
  }
}

/* The routing protocols, one command tree rendered into the element's own text with a
 * "!" between its sections. They run over the gateways, and over the VRFs when the VRFs
 * are configured at all. */
static void add_routing(acfg_service_info *hdl) {
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_ROUTING, 0);
  acfg_elem_dependency_add(hdl, ELEM_ROUTING, SAMPLE_UUID, ELEM_GATEWAYS);
  acfg_elem_conditional_dependency_add(hdl, ELEM_ROUTING, SAMPLE_UUID, ELEM_VRFS);
  acfg_elem_property_set(hdl, ELEM_ROUTING, PROP_SWITCH_WIDE);
  acfg_tlv_hdl *slot = acfg_tlv_hdl_init();
  add_ospf(slot);
  add_bgp(slot);
  acfg_elem_tlv_add_indent(hdl, ELEM_ROUTING, &slot, CLI_SR_OPT_SEPARATE);
  acfg_tlv_hdl_delete(slot);
}

/* The traps go to the SNMP agent's element: two lines as text, the trap receiver as a
 * rendered command tree. */
static void add_snmp_traps(acfg_service_info *hdl) {
  acfg_snmp_trap_config_str_add(hdl, "snmp-server enable traps link linkDown\n");
  acfg_snmp_trap_config_str_add(hdl, "snmp-server enable traps link linkUp\n");
  acfg_tlv_hdl *slot = acfg_tlv_hdl_init();
  command_add(slot, 0, "snmp-server host 192.0.2.50 traps version 2c public");
  command_add(slot, 0, "snmp-server host 192.0.2.50 use-vrf management");
  acfg_snmp_trap_config_tlv_add(hdl, &slot);
  acfg_tlv_hdl_delete(slot);
}

uint32_t sample_config_respond(msg_handle_t *handle, const msg_t *msg) {
  acfg_service_info *hdl = NULL;
  acfg_hdl_init(&hdl);
  if (hdl == NULL) return ACFG_E_NOMEM;
  acfg_srv_default_uuid_set(hdl, SAMPLE_UUID);
  add_global(hdl);
  add_vrfs(hdl);
  add_vlans(hdl);
  add_vlan_configuration(hdl);
  add_interfaces(hdl);
  add_gateways(hdl);
  add_routing(hdl);
  add_snmp_traps(hdl);
  acfg_set_response_status(hdl, 0);
  const uint32_t status = acfg_respond(hdl, handle, msg);
  if (status == ACFG_E_NOMEM) acfg_service_info_cleanup(hdl); /* the tree is still ours */
  return status;
}
