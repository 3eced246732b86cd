#include "manual.h"

#include <string>

#include "exit_codes.h"
#include "failure.h"

namespace acfgctl {
namespace {

struct GeneratedSection {
  std::string_view name;
  std::string (*write)();
};

constexpr GeneratedSection sections[] = {
    {"exit-status", exit_codes_manual},
};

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

std::string manual_page(std::string_view page_template) {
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
    const GeneratedSection *section = nullptr;
    for (const GeneratedSection &s : sections)
      if (s.name == name) section = &s;
    if (section == nullptr)
      throw Failure(Exit::internal,
                    "the manual page's template names no section \"" + std::string(name) + "\"");
    page += section->write();
  }
  return page;
}

}  // namespace acfgctl
