// Interface names as the command-line library gives them: for "interface NAME" section
// lines, and read back where the user names interfaces.
#ifndef ACFGCTL_INTERFACE_NAME_H
#define ACFGCTL_INTERFACE_NAME_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace acfgctl {

std::string interface_name(uint32_t ifindex);

// The interfaces of a list as the user gives them: names (Ethernet1/2, port-channel5),
// index numbers and ranges of numbers, separated by commas. Throws Failure(Exit::usage)
// naming `what` as parse_number_list does.
std::vector<uint32_t> parse_interface_list(std::string_view text, std::string_view what);

}  // namespace acfgctl

#endif
