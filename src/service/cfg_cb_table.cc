// The static generator table: services of the switch whose configuration generators live
// in shared libraries of their own (run by the generator dispatch), and the flags that say
// which configuration types the service's own generator still answers. Deployment data.
#include <iterator>

#include "acfg/service.h"

namespace {

// The row flags of acfg/service.h, in the combinations the rows use.
constexpr uint32_t kOwnAnswersAll = 0;  // the service's own generator answers both types
// Sets the elsewhere bit without ACFG_CFG_CB_TYPE2_OWN, as in the link_oam row. A test for the
// elsewhere bit alone also matches the kType2Both rows, so telling the two groups apart means
// looking at the own bit as well.
constexpr uint32_t kType2Elsewhere = ACFG_CFG_CB_TYPE2_ELSEWHERE;
// Rows get the own bit only through this constant, so in this table it does not appear without the
// elsewhere bit. The stp row uses the pair by itself, and the fcoe row adds kNoType1 to it.
constexpr uint32_t kType2Both = ACFG_CFG_CB_TYPE2_ELSEWHERE | ACFG_CFG_CB_TYPE2_OWN;
// Combined with a type 2 value rather than used alone: nine rows carry it, and each of them also
// has kType2Both or kType2Elsewhere. The fcoe row therefore holds three flags, while the zone row
// holds two and lacks ACFG_CFG_CB_TYPE2_OWN.
constexpr uint32_t kNoType1 = ACFG_CFG_CB_NO_TYPE1;

}  // namespace

// The comp_id values rise by one per row, from 0x0A01 at index 0 to 0x0A41 at index 64. The sap
// does not identify a row: ip_mgr and arp both have 180. Function and library are plain strings,
// so neither compiler nor linker checks them, and a misspelt name still builds. Values are matched
// to the fields of acfg_cfg_cb_entry by position, so a change of field order there has to be
// carried through every row. The array bound is left out so that the rows themselves set the
// count.
acfg_cfg_cb_entry acfg_cfg_cb_table[] = {
    // comp_id, sap, generator function, library, flags
    {0x0A01, 118, "vlan_mgr_cfg_gen", "libvlan_mgr_cfg.so", kOwnAnswersAll},
    {0x0A02, 114, "port_mgr_cfg_gen", "libport_mgr_cfg.so", kOwnAnswersAll},
    {0x0A03, 126, "stp_cfg_gen", "libstp_cfg.so", kType2Both},
    {0x0A04, 131, "lacp_cfg_gen", "liblacp_cfg.so", kOwnAnswersAll},
    {0x0A05, 133, "lldp_cfg_gen", "liblldp_cfg.so", kOwnAnswersAll},
    {0x0A06, 134, "link_oam_cfg_gen", "liblink_oam_cfg.so", kType2Elsewhere},
    {0x0A07, 140, "acl_mgr_cfg_gen", "libacl_mgr_cfg.so", kType2Both},
    {0x0A08, 141, "qos_mgr_cfg_gen", "libqos_mgr_cfg.so", kType2Both},
    {0x0A09, 150, "snmp_agent_cfg_gen", "libsnmp_agent_cfg.so", kOwnAnswersAll},
    {0x0A0A, 152, "ntp_cfg_gen", "libntp_cfg.so", kOwnAnswersAll},
    {0x0A0B, 155, "aaa_cfg_gen", "libaaa_cfg.so", kOwnAnswersAll},
    {0x0A0C, 156, "radius_cfg_gen", "libradius_cfg.so", kType2Elsewhere},
    {0x0A0D, 157, "tacacs_cfg_gen", "libtacacs_cfg.so", kType2Elsewhere},
    {0x0A0E, 160, "syslog_cfg_gen", "libsyslog_cfg.so", kOwnAnswersAll},
    {0x0A0F, 170, "dhcp_snoop_cfg_gen", "libdhcp_snoop_cfg.so", kOwnAnswersAll},
    {0x0A10, 171, "dhcp_relay_cfg_gen", "libdhcp_relay_cfg.so", kOwnAnswersAll},
    {0x0A11, 172, "igmp_snoop_cfg_gen", "libigmp_snoop_cfg.so", kType2Both},
    {0x0A12, 173, "mld_snoop_cfg_gen", "libmld_snoop_cfg.so", kType2Both},
    {0x0A13, 180, "ip_mgr_cfg_gen", "libip_mgr_cfg.so", kOwnAnswersAll},
    {0x0A14, 180, "arp_cfg_gen", "libarp_cfg.so", kOwnAnswersAll},
    {0x0A15, 181, "ipv6_mgr_cfg_gen", "libipv6_mgr_cfg.so", kOwnAnswersAll},
    {0x0A16, 185, "route_static_cfg_gen", "libroute_static_cfg.so", kType2Both},
    {0x0A17, 190, "ospf_cfg_gen", "libospf_cfg.so", kType2Both},
    {0x0A18, 191, "ospfv3_cfg_gen", "libospfv3_cfg.so", kType2Both},
    {0x0A19, 192, "bgp_cfg_gen", "libbgp_cfg.so", kType2Both},
    {0x0A1A, 193, "isis_cfg_gen", "libisis_cfg.so", kType2Both},
    {0x0A1B, 194, "rip_cfg_gen", "librip_cfg.so", kType2Elsewhere},
    {0x0A1C, 195, "pim_cfg_gen", "libpim_cfg.so", kType2Both},
    {0x0A1D, 196, "igmp_cfg_gen", "libigmp_cfg.so", kType2Both},
    {0x0A1E, 197, "vrrp_cfg_gen", "libvrrp_cfg.so", kType2Elsewhere},
    {0x0A1F, 198, "bfd_cfg_gen", "libbfd_cfg.so", kOwnAnswersAll},
    {0x0A20, 199, "ldp_cfg_gen", "libldp_cfg.so", kType2Elsewhere},
    {0x0A21, 200, "vrf_mgr_cfg_gen", "libvrf_mgr_cfg.so", kOwnAnswersAll},
    {0x0A22, 210, "port_security_cfg_gen", "libport_security_cfg.so", kOwnAnswersAll},
    {0x0A23, 211, "storm_ctrl_cfg_gen", "libstorm_ctrl_cfg.so", kOwnAnswersAll},
    {0x0A24, 212, "mirror_cfg_gen", "libmirror_cfg.so", kOwnAnswersAll},
    {0x0A25, 213, "sflow_cfg_gen", "libsflow_cfg.so", kType2Elsewhere},
    {0x0A26, 214, "flow_monitor_cfg_gen", "libflow_monitor_cfg.so", kType2Elsewhere},
    {0x0A27, 215, "ptp_cfg_gen", "libptp_cfg.so", kOwnAnswersAll},
    {0x0A28, 216, "dot1x_cfg_gen", "libdot1x_cfg.so", kOwnAnswersAll},
    {0x0A29, 220, "mac_table_cfg_gen", "libmac_table_cfg.so", kOwnAnswersAll},
    {0x0A2A, 221, "pvlan_cfg_gen", "libpvlan_cfg.so", kOwnAnswersAll},
    {0x0A2B, 230, "vxlan_cfg_gen", "libvxlan_cfg.so", kType2Both},
    {0x0A2C, 231, "evpn_cfg_gen", "libevpn_cfg.so", kType2Both},
    {0x0A2D, 232, "multi_chassis_cfg_gen", "libmulti_chassis_cfg.so", kType2Elsewhere},
    {0x0A2E, 233, "port_channel_cfg_gen", "libport_channel_cfg.so", kOwnAnswersAll},
    {0x0A2F, 240, "fcoe_cfg_gen", "libfcoe_cfg.so", kNoType1 | kType2Both},
    {0x0A30, 241, "vsan_mgr_cfg_gen", "libvsan_mgr_cfg.so", kNoType1 | kType2Both},
    {0x0A31, 242, "zone_cfg_gen", "libzone_cfg.so", kNoType1 | kType2Elsewhere},
    {0x0A32, 243, "fcns_cfg_gen", "libfcns_cfg.so", kNoType1 | kType2Elsewhere},
    {0x0A33, 244, "fc_domain_cfg_gen", "libfc_domain_cfg.so", kNoType1 | kType2Both},
    {0x0A34, 245, "fspf_cfg_gen", "libfspf_cfg.so", kNoType1 | kType2Elsewhere},
    {0x0A35, 246, "fc_port_cfg_gen", "libfc_port_cfg.so", kNoType1 | kType2Both},
    {0x0A36, 247, "npiv_cfg_gen", "libnpiv_cfg.so", kNoType1 | kType2Elsewhere},
    {0x0A37, 250, "ssh_server_cfg_gen", "libssh_server_cfg.so", kOwnAnswersAll},
    {0x0A38, 251, "telnet_server_cfg_gen", "libtelnet_server_cfg.so", kOwnAnswersAll},
    {0x0A39, 252, "http_server_cfg_gen", "libhttp_server_cfg.so", kType2Elsewhere},
    {0x0A3A, 253, "user_mgr_cfg_gen", "libuser_mgr_cfg.so", kOwnAnswersAll},
    {0x0A3B, 254, "role_mgr_cfg_gen", "librole_mgr_cfg.so", kOwnAnswersAll},
    {0x0A3C, 255, "banner_cfg_gen", "libbanner_cfg.so", kType2Elsewhere},
    {0x0A3D, 256, "clock_cfg_gen", "libclock_cfg.so", kOwnAnswersAll},
    {0x0A3E, 257, "dns_client_cfg_gen", "libdns_client_cfg.so", kOwnAnswersAll},
    {0x0A3F, 258, "event_mgr_cfg_gen", "libevent_mgr_cfg.so", kType2Elsewhere},
    {0x0A40, 259, "license_mgr_cfg_gen", "liblicense_mgr_cfg.so", kNoType1 | kType2Elsewhere},
    {0x0A41, 260, "vdc_mgr_cfg_gen", "libvdc_mgr_cfg.so", kOwnAnswersAll},
};

// Counts rows, not bytes, and follows the initialiser when rows are added or removed. std::size of
// an array is a compile-time constant, so the value is in place before dynamic initialisers of
// other translation units run. The cast brings the size_t down to the signed type, which 65 fits
// easily.
int32_t acfg_cfg_cb_table_size = static_cast<int32_t>(std::size(acfg_cfg_cb_table));

// Adding or dropping a row stops the build until ACFG_CFG_CB_TABLE_ROWS is changed to match. Only
// the number of rows is checked, so a repeated comp_id or a wrong flag gets through. The 65 in the
// message is plain text and has to be updated by hand.
static_assert(std::size(acfg_cfg_cb_table) == ACFG_CFG_CB_TABLE_ROWS, "the table has 65 rows");
