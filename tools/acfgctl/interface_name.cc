/*
 * Converts between interface indexes and names through the command-line library; lists go through
 * parse_number_list, which gets the name lookup as a callback.
 */
#include "interface_name.h"

#include <string>

#include "number_list.h"
#include "platform/cli_ifname.h"
#include "request.h"

namespace acfgctl {

std::string interface_name(uint32_t ifindex) {
  char name[128];  // the command-line library writes at most 127 bytes and the terminator
  ifindex_to_name(name, sizeof name, ifindex);
  return name;
}

std::vector<uint32_t> parse_interface_list(std::string_view text, std::string_view what) {
  // The lookup captures nothing, so one object built on the first call serves all later ones.
  static const ValueNames names{
      [](std::string_view item) -> std::optional<uint32_t> {
        uint32_t ifindex;
        // The copy supplies the terminating null that a string_view need not have.
        if (ifindex_from_name(std::string(item).c_str(), &ifindex) != 0) return std::nullopt;
        return ifindex;
      },
      "Ethernet1/2, Ethernet101/1/7, port-channel5, Vlan10, loopback0, mgmt0"};
  return parse_number_list(text, 0, UINT32_MAX, max_ifindexes, what, &names);
}

}  // namespace acfgctl
