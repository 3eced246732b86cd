// The switch's configuration as one text: what every element of every answer sends,
// merged into the sections an operator reads, in the order a switch prints them. The
// printers, the filters and the comparison of two configurations all work on this.
//
// The merge, over elements already in dependency order (view.h):
//   - Each element's own lines (its text, then the saved command message of an element
//     that left it for the requester to render) are cut into sections at each line that
//     does not start with a blank or a tab; the lines below it that do are its body.
//   - A section merges across elements by its heading when it is keyed (keys, key
//     strings, per-interface entries), or when it is a block of the element's own lines,
//     a heading with a body, that another element also sends; a line standing alone under
//     the heading of a merged section joins it. Comments (headings starting with ! or #)
//     merge only when keyed. A merged section prints once, its heading then the lines of
//     each contributor in dependency order.
//   - Every other own section stands at its element's place. A line standing alone that
//     an earlier element already printed is not printed again (comments, exit and end
//     always are).
//   - Merged sections print in groups, one per kind (the first word of the heading), in
//     natural order within the group (grouping.h). A group prints after the own lines of
//     the first element that contributes to each of its sections and of every element
//     that one of its contributors depends on, as soon as that allows; the interface group
//     moves down below the VRF, VLAN and VDC definitions unless an element that depends
//     on an interface's contributor has own lines in between.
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
  // The contribution of each element that sends the section, the first of them opening
  // it; a line standing alone that several elements send lists the later ones with no
  // text.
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
