#include "view.h"

namespace acfgctl {

View arrange(const std::vector<Response> &responses) {
  View view;
  std::vector<const Element *> given;
  for (const Response &response : responses) {
    view.responses.push_back(&response);
    for (const Element &element : response.elements) given.push_back(&element);
  }
  Ordering ordering = order_by_dependencies(given);
  std::vector<std::size_t> position(given.size());
  for (std::size_t i : ordering.order) {
    position[i] = view.elements.size();
    view.elements.push_back(given[i]);
  }
  for (std::size_t i : ordering.order) {
    std::vector<std::size_t> &waits = view.prerequisites.emplace_back();
    for (std::size_t j : ordering.prerequisites[i]) waits.push_back(position[j]);
  }
  view.problems = std::move(ordering.problems);
  return view;
}

}  // namespace acfgctl
