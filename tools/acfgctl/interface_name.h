// Interface names as the command-line library gives them, for "interface NAME" section
// lines, and as an operator types them where interfaces are named.
#ifndef ACFGCTL_INTERFACE_NAME_H
#define ACFGCTL_INTERFACE_NAME_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace acfgctl {

std::string interface_name(uint32_t ifindex);

// The interface types of the command-line library's naming table, in its order:
// "Ethernet", "port-channel", ...
std::span<const std::string_view> interface_types();

// The interfaces of a list as an operator types it, separated by commas: names in any
// case, their type abbreviated as far as it names one type of `types` (eth1/2, Po5, lo0),
// ranges of the last number (Ethernet1/1-4, Vlan10-20), items of numbers alone that
// continue the type of the item before (Ethernet1/1,1/3 and Vlan10,20), and index numbers
// and ranges of them (0x1000300c) before any name or in hexadecimal. Throws
// Failure(Exit::usage) naming `what` for an item that names no interface, a type word that
// several types begin (naming them), and as parse_list does.
std::vector<uint32_t> parse_interface_list(
    std::string_view text, std::string_view what,
    std::span<const std::string_view> types = interface_types());

}  // namespace acfgctl

#endif
