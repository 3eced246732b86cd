// Where the groups of merged sections print among the elements' own lines: the sections
// of one kind (every interface, every VLAN) together, in the order a switch prints its
// configuration, definitions before the interfaces that use them.
#ifndef ACFGCTL_GROUPING_H
#define ACFGCTL_GROUPING_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace acfgctl {

// The kind of a merged section: the first word of its heading ("interface", "vlan",
// "vrf", "line").
std::string_view kind_of(std::string_view heading);

// What the group of one kind needs of its place. Places are positions of the elements in
// dependency order: a group at place i prints right after the own lines of element i.
struct GroupNeeds {
  std::string kind;
  std::size_t earliest = 0;  // the soonest place that the dependencies allow
  std::size_t latest = 0;    // the last place before the own lines of an element that
                             // depends on one of the group's contributors
};

struct Placed {
  std::size_t group;  // index into the groups given
  std::size_t place;
};

// Every group at its earliest place, except that the interface group moves down to the
// latest place of the definitions (vdc, vrf and vlan groups) when that place is no later
// than its own latest. In the order they print: by place, and at one place vdc, vrf, vlan,
// interface, then the other kinds in the order given.
std::vector<Placed> place_groups(const std::vector<GroupNeeds> &groups);

}  // namespace acfgctl

#endif
