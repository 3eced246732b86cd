#include "manual.h"

#include <string>

#include "exit_codes.h"
#include "failure.h"
#include "options.h"

namespace acfgctl {
namespace {

// "\fB\-j\fR, \fB\-\-jobs\fR \fIN\fR": a tagged paragraph's tag for an option.
std::string option_tag(const OptionRow &row) {
  auto dashes = [](std::string_view name) {
    std::string roff;
    for (char c : name) roff += c == '-' ? std::string_view("\\-") : std::string_view(&c, 1);
    return roff;
  };
  std::string tag;
  for (std::string_view names = row.names; !names.empty();) {
    std::size_t comma = names.find(',');
    tag += (tag.empty() ? "\\fB" : ", \\fB") + dashes(names.substr(0, comma)) + "\\fR";
    names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
  }
  if (!row.value.empty()) tag += " \\fI" + roff_text(row.value) + "\\fR";
  return tag;
}

std::string options_manual(std::string_view section, const CommandTable &table) {
  std::set<std::string> takers;
  std::string entries;
  for (const OptionRow &row : option_rows()) {
    if (row.section != section) continue;
    bool taken = false;
    for (const std::string &command : table.commands)
      if (table.options_of.at(command).contains(std::string(long_name(row)))) {
        takers.insert(command);
        taken = true;
      }
    if (taken) entries += ".TP\n" + option_tag(row) + "\n" + std::string(row.manual) + "\n";
  }
  std::string heading;
  for (const std::string &command : table.commands)
    if (takers.contains(command)) heading += (heading.empty() ? "" : ", ") + command;
  return ".SS " + std::string(section) + " (" + heading + ")\n" + entries;
}

}  // namespace

std::string roff_text(std::string_view text) {
  std::string roff;
  bool line_start = true;
  for (char c : text) {
    if (line_start && (c == '.' || c == '\'')) roff += "\\&";
    roff += c == '\\' ? std::string_view("\\e") : std::string_view(&c, 1);
    line_start = c == '\n';
  }
  return roff;
}

std::string manual_page(std::string_view page_template, const CommandTable &commands) {
  std::string page;
  while (!page_template.empty()) {
    const std::size_t end = page_template.find('\n');
    const std::string_view line = page_template.substr(0, end);
    page_template.remove_prefix(end == std::string_view::npos ? page_template.size() : end + 1);
    if (line.size() < 2 || line.front() != '@' || line.back() != '@') {
      page.append(line).append("\n");
      continue;
    }
    const std::string_view name = line.substr(1, line.size() - 2);
    constexpr std::string_view options = "options ";
    if (name == "exit-status")
      page += exit_codes_manual();
    else if (name.starts_with(options))
      page += options_manual(name.substr(options.size()), commands);
    else
      throw Failure(Exit::internal,
                    "the manual page's template names no section \"" + std::string(name) + "\"");
  }
  return page;
}

}  // namespace acfgctl
