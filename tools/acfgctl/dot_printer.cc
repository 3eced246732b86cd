#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "printers.h"

namespace acfgctl {
namespace {

// "2001/5:2": the service is part of an element's name, so that two services that send
// the same uuid and element id stay two nodes.
std::string node_of(const Element &element) {
  return std::to_string(element.sap) + "/" + to_string(element.ref);
}

}  // namespace

void print_dot(std::ostream &out, const View &view) {
  // A dependency names an element, not its service: it points at each service's.
  std::map<ElementRef, std::vector<std::string>> sent;
  for (const Element *element : view.elements) {
    std::vector<std::string> &nodes = sent[element->ref];
    if (std::find(nodes.begin(), nodes.end(), node_of(*element)) == nodes.end())
      nodes.push_back(node_of(*element));
  }

  out << "digraph acfg {\n  node [shape=box];\n";
  std::set<std::string> drawn;
  for (const Element *element : view.elements)
    if (drawn.insert(node_of(*element)).second) out << "  \"" << node_of(*element) << "\";\n";
  // A dependency recorded several times is still one edge of the graph.
  std::set<std::tuple<std::string, std::string, bool>> edges;
  for (const Element *element : view.elements)
    for (const Dependency &dep : element->deps) {
      auto found = sent.find(dep.target);
      std::vector<std::string> targets;
      if (found != sent.end()) {
        targets = found->second;
      } else {
        targets.push_back(to_string(dep.target));
        if (drawn.insert(targets.back()).second)
          out << "  \"" << targets.back() << "\" [style=dotted];\n";
      }
      for (const std::string &target : targets)
        if (edges.insert({node_of(*element), target, dep.conditional}).second)
          out << "  \"" << node_of(*element) << "\" -> \"" << target << '"'
              << (dep.conditional ? " [style=dashed]" : "") << ";\n";
    }
  out << "}\n";
}

}  // namespace acfgctl
