#include "text_view.h"

#include <vector>

#include "section_filter.h"

namespace acfgctl {
namespace {

Configuration sections_of(const View &view, const TextOptions &options,
                          const InterfaceNamer &name_of, const MessageRenderer &render) {
  Configuration configuration = merge(view, name_of, render);
  if (!options.section) return configuration;
  return select_sections(std::move(configuration), *options.section);
}

}  // namespace

std::size_t print_text_view(std::ostream &out, const View &view, const TextOptions &options,
                            const InterfaceNamer &name_of, const MessageRenderer &render) {
  Configuration configuration = sections_of(view, options, name_of, render);
  std::vector<PrintedLine> lines = filter_lines(printed_lines(configuration), options.lines);
  for (const PrintedLine &line : lines) out << line.text << '\n';
  return lines.size();
}

Configuration filtered_configuration(const View &view, const TextOptions &options,
                                     const InterfaceNamer &name_of, const MessageRenderer &render) {
  Configuration configuration = sections_of(view, options, name_of, render);
  if (!options.lines.any()) return configuration;
  return keep_lines(configuration, filter_lines(printed_lines(configuration), options.lines));
}

}  // namespace acfgctl
