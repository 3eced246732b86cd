// The configuration as text for a person: merged into one, or each service's apart; with
// the service that sent each line beside it, as git blame names the commit; and cut by
// the filters an operator pipes show-running-config output through.
#ifndef ACFGCTL_TEXT_VIEW_H
#define ACFGCTL_TEXT_VIEW_H

#include <cstddef>
#include <optional>
#include <ostream>
#include <regex>

#include "configuration.h"
#include "line_filter.h"
#include "render.h"
#include "view.h"

namespace acfgctl {

struct TextOptions {
  std::optional<std::regex> section;  // --section: whole sections whose heading matches
  LineFilters lines;                  // --begin, --include, --exclude, after --section
  bool annotate = false;              // the SAP of the service behind each line, before it
  bool by_service = false;            // each service's configuration under "! service SAP"
  bool filtering() const { return section || lines.any(); }
};

// Writes the text of the view and returns how many lines of configuration it wrote. Each
// service's configuration, apart, is merged as the whole would be; a service with no line
// left after the filters gets no heading either. Annotated lines start with the SAP,
// right-aligned to the widest, and two blanks.
std::size_t print_text_view(std::ostream &out, const View &view, const TextOptions &options,
                            const InterfaceNamer &name_of, const MessageRenderer &render);

// The merged configuration cut by the filters, as diff compares it: --section keeps whole
// sections, and the line filters keep the lines they pass, each under its section's
// heading.
Configuration filtered_configuration(const View &view, const TextOptions &options,
                                     const InterfaceNamer &name_of, const MessageRenderer &render);

}  // namespace acfgctl

#endif
