#include "config_diff.h"

#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "unified_diff.h"

namespace acfgctl {
namespace {

// What matches a section on the other side: its kind, its heading, and which of the
// sections of that kind and heading it is.
using SectionKey = std::tuple<bool, std::optional<std::string>, std::size_t>;

std::vector<SectionKey> keys_of(const Configuration &configuration) {
  std::map<std::pair<bool, std::optional<std::string>>, std::size_t> seen;
  std::vector<SectionKey> keys;
  for (const Section &section : configuration.sections) {
    std::size_t nth = seen[{section.keyed, section.heading}]++;
    keys.emplace_back(section.keyed, section.heading, nth);
  }
  return keys;
}

std::string body_text(const Section &section) {
  Section body = section;
  body.heading.reset();
  return section_text(body);
}

void print_marked(std::ostream &out, char mark, const Section &section) {
  std::string text = section_text(section);
  for (std::string_view line : lines_of(text)) out << mark << line << '\n';
}

}  // namespace

bool print_diff(std::ostream &out, const Configuration &a, const Configuration &b,
                const std::string &a_name, const std::string &b_name) {
  std::vector<SectionKey> a_keys = keys_of(a), b_keys = keys_of(b);
  std::map<SectionKey, std::size_t> in_a, in_b;
  for (std::size_t i = 0; i < a_keys.size(); ++i) in_a[a_keys[i]] = i;
  for (std::size_t i = 0; i < b_keys.size(); ++i) in_b[b_keys[i]] = i;

  bool differ = false;
  auto header = [&] {
    if (!differ) out << "--- " << a_name << "\n+++ " << b_name << '\n';
    differ = true;
  };
  // Sections only in a go out once the b walk has passed the section of a before them.
  std::size_t next_a = 0;
  auto removed_until = [&](std::size_t end) {
    for (; next_a < end; ++next_a)
      if (!in_b.contains(a_keys[next_a])) {
        header();
        print_marked(out, '-', a.sections[next_a]);
      }
  };

  // For each section of b, where in a the next section of b that a also has stands: the
  // sections only in a before it go out before those only in b, as diff shows - before +.
  std::vector<std::size_t> next_in_a(b.sections.size() + 1, a.sections.size());
  for (std::size_t i = b.sections.size(); i-- > 0;) {
    auto found = in_a.find(b_keys[i]);
    next_in_a[i] = found != in_a.end() ? found->second : next_in_a[i + 1];
  }

  for (std::size_t i = 0; i < b.sections.size(); ++i) {
    auto found = in_a.find(b_keys[i]);
    if (found == in_a.end()) {
      removed_until(next_in_a[i]);
      header();
      print_marked(out, '+', b.sections[i]);
      continue;
    }
    removed_until(found->second);
    if (next_a <= found->second) next_a = found->second + 1;
    std::string before = body_text(a.sections[found->second]);
    std::string after = body_text(b.sections[i]);
    if (before == after) continue;
    header();
    if (b.sections[i].heading) out << ' ' << *b.sections[i].heading << '\n';
    out << unified_hunks(lines_of(before), lines_of(after));
  }
  removed_until(a.sections.size());
  return differ;
}

}  // namespace acfgctl
