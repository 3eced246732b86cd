/* The sample service's running configuration: global lines, a thousand VLANs, the ports of
 * four line cards and a few VRFs with their static routes. Its answer is well over one
 * response chunk, so the requester sees it arrive in several. */
#include "sample_config.h"

#include <acfg/acfg.h>

#include <stdio.h>

#include "platform/cli_ifname.h"

#define SAMPLE_UUID 300u

enum sample_elem { ELEM_GLOBAL = 1, ELEM_VLANS = 2, ELEM_INTERFACES = 3, ELEM_VRFS = 4 };

enum { VLAN_COUNT = 1000, SLOT_COUNT = 4, PORT_COUNT = 48, VRF_COUNT = 6, ROUTE_COUNT = 40 };

static void add_global(acfg_service_info *hdl) {
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_GLOBAL, 0);
  acfg_elem_str_add(hdl, ELEM_GLOBAL, "hostname demo-switch\n");
  acfg_elem_str_add(hdl, ELEM_GLOBAL, "feature lacp\n");
  acfg_elem_str_add(hdl, ELEM_GLOBAL, "ip domain-name example.net\n");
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

/* Each port is a section of its own, with an MTU kept per interface; the ports need
 * their VLANs configured first. */
static void add_interfaces(acfg_service_info *hdl) {
  char line[64];
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_INTERFACES, 0);
  acfg_elem_dependency_add(hdl, ELEM_INTERFACES, SAMPLE_UUID, ELEM_VLANS);
  for (uint32_t slot = 1; slot <= SLOT_COUNT; ++slot) {
    acfg_elem_intf_dependency_add(hdl, ELEM_INTERFACES, slot);
    for (uint32_t port = 1; port <= PORT_COUNT; ++port) {
      const uint32_t ifindex = ifindex_ethernet(slot, port);
      snprintf(line, sizeof line, "description server %u-%u\n", slot, port);
      acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, line, 1);
      snprintf(line, sizeof line, "switchport access vlan %u\n", (slot - 1) * PORT_COUNT + port);
      acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, line, 1);
      acfg_elem_ifindex_key_str_add_indent(hdl, ELEM_INTERFACES, ifindex, "no shutdown\n", 1);
      acfg_elem_ifindex_str_add(hdl, ELEM_INTERFACES, ifindex, "mtu 9216\n");
    }
  }
}

static void add_vrfs(acfg_service_info *hdl) {
  char name[32], line[64];
  acfg_elem_add(hdl, SAMPLE_UUID, ELEM_VRFS, 0);
  acfg_elem_conditional_dependency_add(hdl, ELEM_VRFS, SAMPLE_UUID, ELEM_INTERFACES);
  for (int vrf = 1; vrf <= VRF_COUNT; ++vrf) {
    snprintf(name, sizeof name, "tenant-%d", vrf);
    acfg_elem_vrf_key_add_indent(hdl, ELEM_VRFS, name);
    acfg_elem_vrf_key_str_add_indent(hdl, ELEM_VRFS, name, "rd auto\n", 1);
    for (int route = 1; route <= ROUTE_COUNT; ++route) {
      snprintf(line, sizeof line, "ip route 10.%d.%d.0/24 192.0.2.%d\n", vrf, route, vrf);
      acfg_elem_vrf_key_str_add_indent(hdl, ELEM_VRFS, name, line, 1);
    }
  }
}

uint32_t sample_config_respond(msg_handle_t *handle, const msg_t *msg) {
  acfg_service_info *hdl = NULL;
  acfg_hdl_init(&hdl);
  if (hdl == NULL) return ACFG_E_NOMEM;
  add_global(hdl);
  add_vlans(hdl);
  add_interfaces(hdl);
  add_vrfs(hdl);
  acfg_set_response_status(hdl, 0);
  const uint32_t status = acfg_respond(hdl, handle, msg);
  if (status == ACFG_E_NOMEM) acfg_service_info_cleanup(hdl); /* the tree is still ours */
  return status;
}
