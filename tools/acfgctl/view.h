// What the printers show: the elements of one or more answers in dependency order, with
// the problems met while ordering them.
#ifndef ACFGCTL_VIEW_H
#define ACFGCTL_VIEW_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dep_order.h"
#include "model.h"

namespace acfgctl {

struct View {
  std::vector<const Response *> responses;
  std::vector<const Element *> elements;  // dependency order
  // For each of the elements, the positions in `elements` of those it depends on, and
  // the position in `responses` of the answer it came in.
  std::vector<std::vector<std::size_t>> prerequisites;
  std::vector<std::size_t> response_of;
  std::vector<Problem> problems;
};

// Gathers the elements of every response, in the order the responses are given, and
// orders them by their dependencies. The view points into responses, which must outlive it.
View arrange(const std::vector<Response> &responses);

// The elements of the view's response at `response`, in the view's order, with the
// dependencies among them; the problems stay with the whole view.
View only_of(const View &view, std::size_t response);

// Names an interface by its index, for "interface NAME" section lines.
using InterfaceNamer = std::function<std::string(uint32_t ifindex)>;

}  // namespace acfgctl

#endif
