// --begin, --include and --exclude: the lines of a configuration cut as an operator pipes
// show-running-config output through the shell's begin, include and exclude filters.
#ifndef ACFGCTL_LINE_FILTER_H
#define ACFGCTL_LINE_FILTER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string_view>
#include <vector>

#include "configuration.h"

namespace acfgctl {

// A line of a configuration as it prints, and the service behind it: a section's heading
// is that of the service that opens the section.
struct PrintedLine {
  static constexpr std::size_t heading = SIZE_MAX;
  std::string_view text;  // without its newline; points into the configuration
  uint32_t sap = 0;
  std::size_t section = 0;       // index into the configuration's sections
  std::size_t contribution = 0;  // index into the section's body, or heading
};

// Every line of the configuration, in the order it prints.
std::vector<PrintedLine> printed_lines(const Configuration &configuration);

struct LineFilters {
  std::optional<std::regex> begin;
  std::vector<std::regex> include, exclude;
  bool any() const { return begin || !include.empty() || !exclude.empty(); }
};

// From the first line that begin matches on, the lines that every include pattern and no
// exclude pattern matches somewhere, in their order.
std::vector<PrintedLine> filter_lines(const std::vector<PrintedLine> &lines,
                                      const LineFilters &filters);

// The configuration cut to the lines kept, for comparing it with another: each section
// that keeps a line, under its heading whether that is kept or not, with the lines that
// each contribution keeps (the first contribution, which opens the section, stays).
Configuration keep_lines(const Configuration &configuration, const std::vector<PrintedLine> &kept);

}  // namespace acfgctl

#endif
