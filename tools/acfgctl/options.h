// acfgctl's options, one row each: what --help says of an option and what the manual page
// says of it, written once. The parser takes its options' names, value names and help
// from these rows; the manual page's OPTIONS are made from them and from the commands
// that take each option; the shell completion offers the values a row names.
#ifndef ACFGCTL_OPTIONS_H
#define ACFGCTL_OPTIONS_H

#include <span>
#include <string_view>

namespace acfgctl {

// What the shell completion offers as an option's value.
enum class Completes { nothing, file, saps, feature, config_type, colour };

struct OptionRow {
  std::string_view names;    // as the parser takes them: "-j,--jobs"
  std::string_view value;    // the value's name, "N"; empty for a flag
  std::string_view section;  // the manual's subsection of OPTIONS
  Completes completes;
  std::string_view help;    // the line of --help
  std::string_view manual;  // the manual's paragraph, in roff
};

// Every row, in the order the manual lists them.
std::span<const OptionRow> option_rows();

// The row of the option whose last name (its long one) is name; throws
// Failure(Exit::internal) for an option that has no row.
const OptionRow &option_row(std::string_view name);

// The long name of a row: its last name, "--jobs".
std::string_view long_name(const OptionRow &row);

}  // namespace acfgctl

#endif
