/* Command-line library (stand-in): interface names.
 *
 * An interface index is a 32-bit word; its top 4 bits tell the interface type, the other
 * 28 bits the type's fields:
 *
 *   type (bits 31-28)   fields (bits 27-0)                        name
 *   0x1 Ethernet        27-20 satellite: 0 for the switch itself,  "Ethernet<slot>/<port>"
 *                             101 to 199 for a satellite switch    "Ethernet<sat>/<slot>/<port>"
 *                       19-12 slot, 1 to 255
 *                       11-0  port, 1 to 4095
 *   0x2 port channel    27-0  channel number, 1 to 4096            "port-channel<n>"
 *   0x3 VLAN interface  27-0  VLAN number, 1 to 4095               "Vlan<n>"
 *   0x4 loopback        27-0  loopback number, 0 to 1023           "loopback<n>"
 *   0x5 management      27-0  management port, 0                   "mgmt0"
 *   0x6 virtual Fibre   27-0  channel number, 1 to 8192            "vfc<n>"
 *       Channel
 *
 * For example Ethernet3/12 is 0x1000300C, Ethernet101/1/7 is 0x16501007, port-channel20
 * is 0x20000014 and Vlan100 is 0x30000064. Any other index (another type, a field out of
 * its range) is named "ifindex-0x" followed by the index in 8 lower-case hex digits.
 *
 * ifindex_from_name reads the same names backwards, so that every index has exactly one
 * name and every name exactly one index. */
#ifndef ACFG_PLATFORM_CLI_IFNAME_H
#define ACFG_PLATFORM_CLI_IFNAME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longest name plus its terminator: "Ethernet199/255/4095" and "ifindex-0xffffffff" fit. */
#define IFNAME_MAX 24u

/* Writes the name of ifindex into buffer, cut to size - 1 characters and always
 * terminated; nothing is written when buffer is null or size is 0. Returns the length of
 * the whole name, so a result of size or more tells that it was cut. */
int ifindex_to_name(char *buffer, uint32_t size, uint32_t ifindex);

/* Stores in *ifindex the index that ifindex_to_name names `name` and returns 0; returns -1
 * with errno EINVAL, leaving *ifindex alone, when name or ifindex is null or when the text
 * is not such a name: another spelling ("ethernet1/2", "Ethernet01/2", "Vlan 10"), a field
 * out of its range ("Vlan4096"), or "ifindex-0x..." for an index that has a name of its
 * own. */
int ifindex_from_name(const char *name, uint32_t *ifindex);

/* The name of the nth interface type of the table above, counting from 0, as the names of
 * its interfaces begin ("Ethernet", "port-channel", "Vlan", "loopback", "mgmt", "vfc"); null
 * past the last. An operator's command line reads typed names through it. */
const char *ifindex_type_name(uint32_t n);

/* Encoders of the indexes above, for tests and demos: ifindex_ethernet for the switch's
 * own ports, ifindex_satellite for a port of satellite 101 to 199. Each returns 0, an
 * index that names no interface, when a field is out of its range. */
uint32_t ifindex_ethernet(uint32_t slot, uint32_t port);
uint32_t ifindex_satellite(uint32_t sat, uint32_t slot, uint32_t port);
uint32_t ifindex_port_channel(uint32_t n);
uint32_t ifindex_vlan(uint32_t n);
uint32_t ifindex_loopback(uint32_t n);
uint32_t ifindex_mgmt(uint32_t n);
uint32_t ifindex_vfc(uint32_t n);

#ifdef __cplusplus
}
#endif

#endif
