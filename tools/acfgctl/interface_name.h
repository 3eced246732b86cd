// Interface names for "interface NAME" section lines, as the command-line library gives them.
#ifndef ACFGCTL_INTERFACE_NAME_H
#define ACFGCTL_INTERFACE_NAME_H

#include <cstdint>
#include <string>

namespace acfgctl {

std::string interface_name(uint32_t ifindex);

}  // namespace acfgctl

#endif
