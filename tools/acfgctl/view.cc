/*
 * Flattens the elements of several answers into one dependency-ordered list, and cuts that list
 * down to a single answer again. Elements are linked by their positions in the list, so both
 * functions must translate indices whenever they reorder or drop elements.
 */
#include "view.h"

#include <cstdint>

namespace acfgctl {

View arrange(const std::vector<Response> &responses) {
  View view;
  std::vector<const Element *> given;
  std::vector<std::size_t> response_of;
  for (const Response &response : responses) {
    for (const Element &element : response.elements) {
      given.push_back(&element);
      response_of.push_back(view.responses.size());
    }
    view.responses.push_back(&response);
  }
  Ordering ordering = order_by_dependencies(given);
  // Maps an index in given to its place in the order: order 2, 0, 1 gives positions 1, 2, 0. It
  // must be complete before the prerequisites are translated below.
  std::vector<std::size_t> position(given.size());
  for (std::size_t i : ordering.order) {
    position[i] = view.elements.size();
    view.elements.push_back(given[i]);
    view.response_of.push_back(response_of[i]);
  }
  for (std::size_t i : ordering.order) {
    std::vector<std::size_t> &waits = view.prerequisites.emplace_back();
    for (std::size_t j : ordering.prerequisites[i]) waits.push_back(position[j]);
  }
  view.problems = std::move(ordering.problems);
  return view;
}

View only_of(const View &view, std::size_t response) {
  View part;
  part.responses = {view.responses[response]};
  // SIZE_MAX marks elements without a place in the part, so dependencies on other answers'
  // elements drop out.
  std::vector<std::size_t> position(view.elements.size(), SIZE_MAX);
  for (std::size_t i = 0; i < view.elements.size(); ++i) {
    if (view.response_of[i] != response) continue;
    position[i] = part.elements.size();
    part.elements.push_back(view.elements[i]);
    part.response_of.push_back(0);
    std::vector<std::size_t> &waits = part.prerequisites.emplace_back();
    for (std::size_t p : view.prerequisites[i])
      if (position[p] != SIZE_MAX) waits.push_back(position[p]);
  }
  return part;
}

}  // namespace acfgctl
