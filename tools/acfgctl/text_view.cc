/*
 * Turns a view into text, or into a configuration cut down by the same filters. Both paths merge
 * the view and select sections first, then apply the line filters to the printed lines of what is
 * left. The text path runs once for the whole view or once per response, and its count of written
 * lines tells the caller whether anything matched.
 */
#include "text_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "section_filter.h"

namespace acfgctl {
namespace {

// Without a section pattern the merged configuration passes through whole, including lines that
// have no heading.
Configuration sections_of(const View &view, const TextOptions &options,
                          const InterfaceNamer &name_of, const MessageRenderer &render) {
  Configuration configuration = merge(view, name_of, render);
  if (!options.section) return configuration;
  return select_sections(std::move(configuration), *options.section);
}

// The part's lines that the filters keep, after the heading when there are some; returns
// how many.
std::size_t print_part(std::ostream &out, const View &part, const std::string &heading,
                       const TextOptions &options, const InterfaceNamer &name_of,
                       const MessageRenderer &render) {
  // Sections go before lines: a line filter sees only lines of the sections kept.
  Configuration configuration = sections_of(part, options, name_of, render);
  std::vector<PrintedLine> lines = filter_lines(printed_lines(configuration), options.lines);
  if (!lines.empty()) out << heading;
  std::size_t width = 0;
  // The widest SAP among the kept lines sets the column: with 26 and 7000 the width is 4, so 26
  // gets two leading spaces.
  if (options.annotate)
    for (const PrintedLine &line : lines) width = std::max(width, std::to_string(line.sap).size());
  for (const PrintedLine &line : lines) {
    if (options.annotate) {
      std::string sap = std::to_string(line.sap);
      out << std::string(width - sap.size(), ' ') << sap << "  ";
    }
    out << line.text << '\n';
  }
  // The heading is not counted, so zero means that no configuration line was kept.
  return lines.size();
}

}  // namespace

std::size_t print_text_view(std::ostream &out, const View &view, const TextOptions &options,
                            const InterfaceNamer &name_of, const MessageRenderer &render) {
  if (!options.by_service) return print_part(out, view, "", options, name_of, render);
  std::size_t written = 0;
  // Each response is merged and filtered alone, and one with no line left prints no heading.
  for (std::size_t r = 0; r < view.responses.size(); ++r)
    written += print_part(out, only_of(view, r),
                          "! service " + std::to_string(view.responses[r]->sap) + "\n", options,
                          name_of, render);
  return written;
}

Configuration filtered_configuration(const View &view, const TextOptions &options,
                                     const InterfaceNamer &name_of, const MessageRenderer &render) {
  Configuration configuration = sections_of(view, options, name_of, render);
  // With no line filter there is nothing to drop, so the printing and matching of lines is
  // skipped.
  if (!options.lines.any()) return configuration;
  return keep_lines(configuration, filter_lines(printed_lines(configuration), options.lines));
}

}  // namespace acfgctl
