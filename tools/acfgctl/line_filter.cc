#include "line_filter.h"

#include <algorithm>
#include <string>

#include "unified_diff.h"

namespace acfgctl {
namespace {

bool matches(std::string_view line, const std::regex &pattern) {
  return std::regex_search(line.begin(), line.end(), pattern);
}

}  // namespace

std::vector<PrintedLine> printed_lines(const Configuration &configuration) {
  std::vector<PrintedLine> lines;
  for (std::size_t s = 0; s < configuration.sections.size(); ++s) {
    const Section &section = configuration.sections[s];
    if (section.heading)
      lines.push_back({*section.heading, section.body.front().source.sap, s, PrintedLine::heading});
    for (std::size_t c = 0; c < section.body.size(); ++c)
      for (std::string_view line : lines_of(section.body[c].text))
        lines.push_back({line, section.body[c].source.sap, s, c});
  }
  return lines;
}

std::vector<PrintedLine> filter_lines(const std::vector<PrintedLine> &lines,
                                      const LineFilters &filters) {
  auto from = lines.begin();
  if (filters.begin)
    from = std::find_if(lines.begin(), lines.end(), [&](const PrintedLine &line) {
      return matches(line.text, *filters.begin);
    });
  std::vector<PrintedLine> kept;
  std::copy_if(from, lines.end(), std::back_inserter(kept), [&](const PrintedLine &line) {
    return std::all_of(filters.include.begin(), filters.include.end(),
                       [&](const std::regex &p) { return matches(line.text, p); }) &&
           std::none_of(filters.exclude.begin(), filters.exclude.end(),
                        [&](const std::regex &p) { return matches(line.text, p); });
  });
  return kept;
}

Configuration keep_lines(const Configuration &configuration, const std::vector<PrintedLine> &kept) {
  Configuration cut;
  auto line = kept.begin();
  while (line != kept.end()) {
    const std::size_t s = line->section;
    const Section &section = configuration.sections[s];
    Section piece{section.heading, section.keyed, {}};
    if (line->contribution == PrintedLine::heading) ++line;
    for (std::size_t c = 0; c < section.body.size(); ++c) {
      std::string text;
      for (; line != kept.end() && line->section == s && line->contribution == c; ++line)
        text.append(line->text).push_back('\n');
      if (c == 0 || !text.empty()) piece.body.push_back({section.body[c].source, std::move(text)});
    }
    cut.sections.push_back(std::move(piece));
  }
  return cut;
}

}  // namespace acfgctl
