// Dependency ordering of elements: every element comes after the elements it depends on,
// and otherwise keeps its place, so an answer without dependencies prints as it came.
#ifndef ACFGCTL_DEP_ORDER_H
#define ACFGCTL_DEP_ORDER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model.h"

namespace acfgctl {

// Something in the dependencies that the ordering could not honour.
struct Problem {
  enum class Kind { cycle, missing_target };
  Kind kind;
  // cycle: its members, each depending on the next and the last on the first;
  // missing_target: the element, then the target that no service sent.
  std::vector<ElementRef> elements;
  // The SAP of the service that sent each of them; 0 for a target that none sent.
  std::vector<uint32_t> saps;
};

struct Ordering {
  std::vector<std::size_t> order;  // indexes into the elements given, each once
  // For each element given, the distinct elements given that it depends on.
  std::vector<std::vector<std::size_t>> prerequisites;
  std::vector<Problem> problems;
};

// Orders elements so that each follows every element it depends on. Among elements that
// are free to go, the one given first goes first. A dependency on an element that is not
// among them is reported once per element and target, and ignored; an interface
// dependency (component 223, a line card) is ignored without a report. A cycle is reported
// once and broken at its member given first, which then goes as if it were free; the
// ordering always ends, with every element placed.
Ordering order_by_dependencies(std::span<const Element *const> elements);

// "5:1", the way element names appear in messages and graphs.
std::string to_string(const ElementRef &ref);

// One line for a person, naming each element's service: "dependency cycle: 5:1 (service
// 2001) -> 5:2 (service 2001) -> 5:1", or "element 5:1 of service 2001 depends on 9:40,
// which is not in the configuration".
std::string describe(const Problem &problem);

}  // namespace acfgctl

#endif
