#include "grouping.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace acfgctl {
namespace {

// Kinds that define what interfaces refer to (a VRF to be a member of, a VLAN to carry),
// then the interfaces, in the order a switch prints them.
constexpr std::array<std::string_view, 4> ranked_kinds = {"vdc", "vrf", "vlan", "interface"};
constexpr std::size_t interface_rank = 3;

std::size_t rank_of(std::string_view kind) {
  return static_cast<std::size_t>(std::find(ranked_kinds.begin(), ranked_kinds.end(), kind) -
                                  ranked_kinds.begin());
}

}  // namespace

std::string_view kind_of(std::string_view heading) {
  return heading.substr(0, heading.find_first_of(" \t"));
}

std::vector<Placed> place_groups(const std::vector<GroupNeeds> &groups) {
  std::vector<Placed> placed;
  std::size_t definitions = 0, interfaces = groups.size();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    placed.push_back({i, groups[i].earliest});
    std::size_t rank = rank_of(groups[i].kind);
    if (rank < interface_rank) definitions = std::max(definitions, groups[i].earliest);
    if (rank == interface_rank) interfaces = i;
  }
  if (interfaces < groups.size()) {
    const GroupNeeds &group = groups[interfaces];
    if (definitions > group.earliest && definitions <= group.latest)
      placed[interfaces].place = definitions;
  }
  std::stable_sort(placed.begin(), placed.end(), [&](const Placed &a, const Placed &b) {
    return std::tuple(a.place, rank_of(groups[a.group].kind)) <
           std::tuple(b.place, rank_of(groups[b.group].kind));
  });
  return placed;
}

}  // namespace acfgctl
