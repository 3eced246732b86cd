// One element's configuration cut the way the merge reads it: its own lines as sections,
// and its pieces of the keyed sections, each ready to print.
#ifndef ACFGCTL_ELEMENT_LINES_H
#define ACFGCTL_ELEMENT_LINES_H

#include <map>
#include <string>
#include <vector>

#include "configuration.h"
#include "model.h"
#include "render.h"
#include "view.h"

namespace acfgctl {

struct ElementLines {
  Source source;
  // Its text, then the saved command message of an element that left it for the
  // requester to render, cut at each line that starts flush left; each section holds
  // one contribution, of this element.
  std::vector<Section> own;
  // Its lines of each keyed section, by heading: the body of its key, the text gathered
  // under the key line, and for "interface NAME" its entry for that interface.
  std::map<std::string, std::string> keyed;
};

ElementLines lines_of(const Element &element, const InterfaceNamer &name_of,
                      const MessageRenderer &render);

// The line without its final newline, if it has one.
std::string without_final_newline(const std::string &line);

// Appends text, and a newline when it does not end in one.
void append_lines(std::string &out, const std::string &text);

}  // namespace acfgctl

#endif
