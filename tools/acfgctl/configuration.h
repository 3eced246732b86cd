// The switch's configuration as one text: what every element of every answer sends,
// merged into the sections an operator reads. The text printer, the section filter and
// the comparison of two configurations all work on this.
//
// The merge, over elements already in dependency order (view.h):
//   - Element by element, first the element's own lines: its text, then the saved command
//     message of an element that left it for the requester to render. Each line that does
//     not start with a blank or a tab opens a section of its own, and the lines below it
//     that do are its body; lines before the first such line stand without a heading.
//   - Then the keyed sections the element is the first to contribute to (keys, key
//     strings, per-interface entries, merged by their opening line). A keyed section
//     appears once: every later element that contributes to it adds its lines to that
//     section, after the lines of the elements before it.
//   - Keyed sections that follow one another, with no element's own lines between them,
//     are printed in natural order of their headings.
//
// Lines are kept as sent. Text that acfgctl renders from a command message left in a
// per-interface entry, and the section bodies of an element into which the service
// rendered a command tree (one that carries its saved message and is not marked for the
// requester to render), were made at depth 0 under their heading: those move one level
// in as a whole, keeping their own nesting. What decides is the kind of record, never
// how the text starts.
#ifndef ACFGCTL_CONFIGURATION_H
#define ACFGCTL_CONFIGURATION_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render.h"
#include "view.h"

namespace acfgctl {

// The element, and the service that sent it, behind some lines.
struct Source {
  uint32_t sap = 0;
  ElementRef element;
  bool operator==(const Source &) const = default;
};

// The lines one element contributes to a section, ready to print; empty for an element
// whose key opens the section without a body.
struct Contribution {
  Source source;
  std::string text;
  bool operator==(const Contribution &) const = default;
};

struct Section {
  // The opening line without its newline; none for an element's lines before its first
  // heading.
  std::optional<std::string> heading;
  bool keyed = false;  // merged across elements by its heading
  std::vector<Contribution> body;
  bool operator==(const Section &) const = default;
};

struct Configuration {
  std::vector<Section> sections;  // in the order they print
};

// The configuration of the view's elements, merged as the comment above describes.
Configuration merge(const View &view, const InterfaceNamer &name_of, const MessageRenderer &render);

// The section's text as printed: its heading line, then each contribution, each ending
// in a newline.
std::string section_text(const Section &section);

}  // namespace acfgctl

#endif
