#include "interface_name.h"

#include "platform/cli_ifname.h"

namespace acfgctl {

std::string interface_name(uint32_t ifindex) {
  char name[128];  // the command-line library writes at most 127 bytes and the terminator
  ifindex_to_name(name, sizeof name, ifindex);
  return name;
}

}  // namespace acfgctl
