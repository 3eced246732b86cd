// The filters of a generation request, as the user gives them, and the request payload
// that carries them to a service.
#ifndef ACFGCTL_REQUEST_H
#define ACFGCTL_REQUEST_H

#include <cstdint>
#include <string>
#include <vector>

namespace acfgctl {

// Empty VLAN and VSAN lists ask for every VLAN and every VSAN.
struct Filters {
  int32_t cfg_type = 1;
  std::vector<uint32_t> vlans;
  std::vector<uint32_t> vsans;
  std::vector<uint32_t> ifindexes;
  std::vector<uint32_t> excluded_saps;
  uint32_t display_type = 0;
  uint32_t display_subtype = 0;
  uint32_t properties = 0;
  uint32_t filter_mode = 0;
  uint32_t comp_id = 0;
  bool exclude_provisioning = false;
  std::string profile;
  std::string prefix_list;
  std::string startup_dir;
  std::string cmdline;
  std::string vty;
};

// The configuration types a request may ask for.
inline const std::vector<int32_t> cfg_types = {1, 2};

// Bounds of what a request can carry; the argument parser refuses more.
inline constexpr uint32_t max_vlan = 4094;  // 4095 marks a request for every VLAN
inline constexpr uint32_t max_vsan = 4093;  // 4094 marks a request for every VSAN
inline constexpr std::size_t max_excluded_saps = 256;
inline constexpr std::size_t max_ifindexes = 16384;
inline constexpr std::size_t max_profile = 127, max_prefix_list = 127, max_startup_dir = 255,
                             max_cmdline = 255, max_vty = 199;

// The payload of a request to service_sap whose answer goes to reply_sap: the fixed part,
// then the interface indexes. Texts are cut to their fields' bounds above.
std::vector<uint8_t> build_request(const Filters &filters, uint32_t reply_sap,
                                   uint32_t service_sap);

}  // namespace acfgctl

#endif
