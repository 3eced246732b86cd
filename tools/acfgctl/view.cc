/*
 * Flattens the responses' elements into one list of pointers, has it ordered, and builds the view
 * from the result.
 */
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
  // The order holds indexes into given, so given must not change before this.
  for (std::size_t i : ordering.order) view.elements.push_back(given[i]);
  view.problems = std::move(ordering.problems);
  return view;
}

}  // namespace acfgctl
