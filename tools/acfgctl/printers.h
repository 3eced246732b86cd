// The three presentations of a view: configuration text for a person, JSON for programs,
// and a Graphviz DOT graph of the element dependencies.
#ifndef ACFGCTL_PRINTERS_H
#define ACFGCTL_PRINTERS_H

#include <ostream>

#include "render.h"
#include "view.h"

namespace acfgctl {

// The running configuration as a person reads it. Element by element in the view's order:
// the element's own lines, then its sections in natural order of their opening lines. A
// section gathers, under one opening line, the body of its key, the text gathered under
// the key line and, for "interface NAME", the element's text for that interface.
// Command messages left for the requester to render (per-interface message entries, and
// the saved message of an element whose is_tlv is set) print as render makes them; one
// that render refuses stands as a comment line giving its size. The saved message of any
// other element was rendered into its lines by the service and is not printed again.
void print_text(std::ostream &out, const View &view, const InterfaceNamer &name_of,
                const MessageRenderer &render);

// One JSON document: {"responses": [{"sap", "status"}], "elements": [one object per
// element, every field, in the view's order], "problems": [...]}. Keys, key strings and
// interfaces are listed in natural order; command messages are lower-case hexadecimal.
// Text that is not valid UTF-8 has its bad bytes replaced by U+FFFD.
void print_json(std::ostream &out, const View &view, const InterfaceNamer &name_of);

// A digraph with one node per element and an edge from each element to every element it
// depends on; conditional dependencies are dashed, targets that no service sent dotted.
void print_dot(std::ostream &out, const View &view);

}  // namespace acfgctl

#endif
