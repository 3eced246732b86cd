// The presentations of a configuration for programs: JSON, and a Graphviz DOT graph of
// the element dependencies. Text for a person is text_view.h's.
#ifndef ACFGCTL_PRINTERS_H
#define ACFGCTL_PRINTERS_H

#include <nlohmann/json.hpp>
#include <ostream>

#include "outcome.h"
#include "render.h"
#include "view.h"

namespace acfgctl {

// One JSON document: {"services": [what became of each service asked: {"sap", "state",
// then "status" for one that answered or "reason" for one that did not}], "responses":
// [{"sap", "status"}], "elements": [one object per element, every field, in the view's
// order], "problems": [...]}. Keys, key strings and
// interfaces are listed in natural order, each interface with its index and its name. A
// command message (an element's saved one, a per-interface entry) is given as the text
// render makes of it in "message", null when render refuses it, and as lower-case
// hexadecimal in "message_hex". A text that is not valid UTF-8 has its bad bytes replaced
// by U+FFFD, and comes whole beside it as lower-case hexadecimal, its field's name with
// "_hex" ("text_hex").
void print_json(std::ostream &out, const View &view, const Asking &asking,
                const InterfaceNamer &name_of, const MessageRenderer &render);

// What became of one service, as --json gives it: {"sap", "state", then "status" for one
// that answered (from its response, when given) or "reason" for one that did not}.
nlohmann::ordered_json outcome_json(const Outcome &outcome, const Response *response);

// A digraph with one node per element and an edge from each element to every element it
// depends on; conditional dependencies are dashed, targets that no service sent dotted.
void print_dot(std::ostream &out, const View &view);

}  // namespace acfgctl

#endif
