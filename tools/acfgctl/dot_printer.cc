/*
 * Writes the view as a Graphviz digraph, with arrows from an element to what it depends on. The
 * refs of all elements are collected first, so a target can be recognised as absent wherever it is
 * named.
 */
#include <set>
#include <tuple>

#include "printers.h"

namespace acfgctl {

void print_dot(std::ostream &out, const View &view) {
  std::set<ElementRef> sent;
  for (const Element *element : view.elements) sent.insert(element->ref);

  out << "digraph acfg {\n  node [shape=box];\n";
  for (const Element *element : view.elements) out << "  \"" << to_string(element->ref) << "\";\n";
  std::set<ElementRef> missing;
  // A dependency recorded several times is still one edge of the graph.
  std::set<std::tuple<ElementRef, ElementRef, bool>> edges;
  for (const Element *element : view.elements)
    for (const Dependency &dep : element->deps) {
      // The conditional flag is part of the key, so a pair linked both ways gets one solid and one
      // dashed edge.
      if (!edges.insert({element->ref, dep.target, dep.conditional}).second) continue;
      if (!sent.contains(dep.target) && missing.insert(dep.target).second)
        out << "  \"" << to_string(dep.target) << "\" [style=dotted];\n";
      out << "  \"" << to_string(element->ref) << "\" -> \"" << to_string(dep.target) << '"'
          << (dep.conditional ? " [style=dashed]" : "") << ";\n";
    }
  out << "}\n";
}

}  // namespace acfgctl
