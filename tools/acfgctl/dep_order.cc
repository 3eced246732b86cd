/*
 * Puts elements in an order where prerequisites come first, working on indexes into the given
 * span. build_graph turns references into index lists in both directions; order_by_dependencies
 * then counts what each element still waits for and places the lowest index that waits for
 * nothing. When nothing is free, find_cycle picks a loop out of what is left and one member is
 * placed by force. Problems are collected in the result, not thrown, and describe words them for a
 * person.
 */
#include "dep_order.h"

#include <algorithm>
#include <map>
#include <set>

#include "acfg/elem.h"

namespace acfgctl {
namespace {

// The graph the ordering runs on: for each element, the distinct elements it waits for.
struct Graph {
  std::vector<std::vector<std::size_t>> prerequisites;
  std::vector<std::vector<std::size_t>> dependents;
};

Graph build_graph(std::span<const Element *const> elements, std::vector<Problem> &problems) {
  // Several elements can share one reference, so a dependency on it waits for all of them.
  std::map<ElementRef, std::vector<std::size_t>> by_ref;
  for (std::size_t i = 0; i < elements.size(); ++i) by_ref[elements[i]->ref].push_back(i);

  Graph graph;
  graph.prerequisites.resize(elements.size());
  graph.dependents.resize(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    std::set<std::size_t> waits_for;
    std::set<ElementRef> missing;
    for (const Dependency &dep : elements[i]->deps) {
      auto found = by_ref.find(dep.target);
      if (found == by_ref.end()) {
        // Interface dependencies name line cards, which no service sends as elements.
        if (dep.target.uuid == ACFG_INTF_DEP_UUID) continue;
        if (missing.insert(dep.target).second)
          problems.push_back({Problem::Kind::missing_target,
                              {elements[i]->ref, dep.target},
                              {elements[i]->sap, 0}});
        continue;
      }
      // The set keeps a prerequisite named twice from being counted twice. An element that names
      // its own reference waits for itself and ends up as a cycle of one.
      waits_for.insert(found->second.begin(), found->second.end());
    }
    for (std::size_t j : waits_for) {
      graph.prerequisites[i].push_back(j);
      graph.dependents[j].push_back(i);
    }
  }
  return graph;
}

// With no element free to go, every element left waits for another one left, so following
// waits from any of them must come back to an element already seen: that loop is a cycle.
std::vector<std::size_t> find_cycle(const Graph &graph, const std::vector<bool> &placed,
                                    std::size_t start) {
  std::vector<std::size_t> path;
  std::map<std::size_t, std::size_t> position;
  std::size_t current = start;
  while (!position.contains(current)) {
    position[current] = path.size();
    path.push_back(current);
    const auto &waits = graph.prerequisites[current];
    // The search finds something only while no element is free: an unplaced element then has an
    // unplaced prerequisite. Called earlier, this could dereference the end iterator.
    current = *std::find_if(waits.begin(), waits.end(), [&](std::size_t j) { return !placed[j]; });
  }
  // The walk may enter the loop from outside, so the lead-in is cut off: 0, 3, 1, then 3 again
  // gives 3, 1, which the rotation turns into 1, 3.
  std::vector<std::size_t> cycle(path.begin() + static_cast<std::ptrdiff_t>(position[current]),
                                 path.end());
  std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
  return cycle;
}

}  // namespace

Ordering order_by_dependencies(std::span<const Element *const> elements) {
  Ordering result;
  Graph graph = build_graph(elements, result.problems);

  std::vector<std::size_t> waiting(elements.size());
  std::vector<bool> placed(elements.size(), false);
  std::set<std::size_t> free_to_go;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    waiting[i] = graph.prerequisites[i].size();
    if (waiting[i] == 0) free_to_go.insert(i);
  }

  auto place = [&](std::size_t i) {
    placed[i] = true;
    free_to_go.erase(i);
    result.order.push_back(i);
    // A member placed by force still has a count above zero. If 0 and 1 wait for each other and 0
    // is forced, placing 1 would bring the count of 0 to zero, and without the placed test 0 would
    // be placed twice.
    for (std::size_t d : graph.dependents[i])
      if (!placed[d] && --waiting[d] == 0) free_to_go.insert(d);
  };

  while (result.order.size() < elements.size()) {
    if (!free_to_go.empty()) {
      place(*free_to_go.begin());
      continue;
    }
    std::size_t first_left =
        static_cast<std::size_t>(std::find(placed.begin(), placed.end(), false) - placed.begin());
    std::vector<std::size_t> cycle = find_cycle(graph, placed, first_left);
    Problem problem{Problem::Kind::cycle, {}, {}};
    for (std::size_t i : cycle) {
      problem.elements.push_back(elements[i]->ref);
      problem.saps.push_back(elements[i]->sap);
    }
    result.problems.push_back(std::move(problem));
    // The rotation put the lowest index in front. Only that member is forced; the others wait for
    // their counts to drop.
    place(cycle.front());
  }
  result.prerequisites = std::move(graph.prerequisites);
  return result;
}

std::string to_string(const ElementRef &ref) {
  return std::to_string(ref.uuid) + ":" + std::to_string(ref.elem_id);
}

std::string describe(const Problem &problem) {
  if (problem.kind == Problem::Kind::missing_target)
    return "element " + to_string(problem.elements[0]) + " of service " +
           std::to_string(problem.saps[0]) + " depends on " + to_string(problem.elements[1]) +
           ", which is not in the configuration";
  std::string text = "dependency cycle:";
  for (std::size_t i = 0; i < problem.elements.size(); ++i)
    text += " " + to_string(problem.elements[i]) + " (service " + std::to_string(problem.saps[i]) +
            ") ->";
  return text + " " + to_string(problem.elements.front());
}

}  // namespace acfgctl
