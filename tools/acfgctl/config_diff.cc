#include "config_diff.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "unified_diff.h"

namespace acfgctl {
namespace {

// Who a line of a side comes from: its section and the services that sent it.
struct LineOrigin {
  const Section *section;
  std::vector<uint32_t> saps;
};

// One side: its sections' lines as they print, each with its origin.
struct Side {
  std::string text;  // the printed configuration
  std::vector<std::string_view> lines;
  std::vector<std::size_t> origins;     // per line, into the origins of both sides
  std::vector<std::size_t> first_line;  // per section, with the end after the last
};

std::vector<uint32_t> saps_of(const Section &section) {
  std::vector<uint32_t> saps;
  for (const Contribution &c : section.body)
    if (std::find(saps.begin(), saps.end(), c.source.sap) == saps.end())
      saps.push_back(c.source.sap);
  return saps;
}

// Lays a side out: its text, and for each line the section it belongs to and the
// services that sent it (a keyed section's heading is all of its contributors').
Side lay_out(const Configuration &configuration, std::vector<LineOrigin> &origins) {
  Side side;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // per section: text offsets
  for (const Section &section : configuration.sections) {
    const std::size_t at = side.text.size();
    side.text += section_text(section);
    spans.emplace_back(at, side.text.size());
  }
  for (std::size_t s = 0; s < configuration.sections.size(); ++s) {
    const Section &section = configuration.sections[s];
    side.first_line.push_back(side.lines.size());
    auto add_lines = [&](std::string_view text, std::vector<uint32_t> saps) {
      if (text.empty()) return;
      origins.push_back({&section, std::move(saps)});
      for (std::string_view line : lines_of(text)) {
        side.lines.push_back(line);
        side.origins.push_back(origins.size() - 1);
      }
    };
    std::string_view rest(side.text.data() + spans[s].first, spans[s].second - spans[s].first);
    if (section.heading) {
      const std::size_t length = section.heading->size() + 1;
      add_lines(rest.substr(0, length), saps_of(section));
      rest.remove_prefix(length);
    }
    // Each contribution's lines, as section_text printed them: the text and, when it
    // lacks one, its newline.
    for (const Contribution &c : section.body) {
      const std::size_t length = c.text.size() + (!c.text.empty() && c.text.back() != '\n');
      add_lines(rest.substr(0, length), {c.source.sap});
      rest.remove_prefix(length);
    }
  }
  side.first_line.push_back(side.lines.size());
  return side;
}

// What pairs a section with one on the other side. By service: a keyed section's heading,
// and for one of an element's own lines its heading and the service that sent it, with
// which of the sections with that key it is. By heading alone, for the sections left: the
// heading and which of the sections left with it it is, keyed or not, since a block of own
// lines is merged, and keyed, only while more than one element sends it.
std::string key_of(const Section &section, bool by_service,
                   std::map<std::string, std::size_t> &seen) {
  std::string key;
  if (by_service) key = section.keyed ? "k" : "o";
  if (by_service && !section.keyed && !section.body.empty())
    key += std::to_string(section.body.front().source.sap);
  key += section.heading ? " " + *section.heading : std::string("-");
  if (!by_service || !section.keyed) key += '\n' + std::to_string(seen[key]++);
  return key;
}

// Pairs (index in a, index in b) of the sections with the same key, among those of a and
// b not paired yet; keys are unique on each side.
void pair_by_key(const Configuration &a, const Configuration &b, bool by_service,
                 std::vector<bool> &a_paired, std::vector<bool> &b_paired,
                 std::vector<std::pair<std::size_t, std::size_t>> &pairs) {
  std::map<std::string, std::size_t> seen;
  std::unordered_map<std::string, std::size_t> in_a;
  for (std::size_t i = 0; i < a.sections.size(); ++i)
    if (!a_paired[i]) in_a[key_of(a.sections[i], by_service, seen)] = i;
  seen.clear();
  for (std::size_t j = 0; j < b.sections.size(); ++j) {
    if (b_paired[j]) continue;
    auto found = in_a.find(key_of(b.sections[j], by_service, seen));
    if (found == in_a.end()) continue;
    pairs.emplace_back(found->second, j);
    a_paired[found->second] = b_paired[j] = true;
  }
}

// The sections paired across the sides, as many as can keep their order on both: those
// of an element's own lines by service first, then the rest by heading alone (a service
// that moved to another SAP still sends its sections). Each section is in one pair at
// most, so the longest run in order is the longest increasing run of a's indexes in b's
// order (patience sorting).
std::vector<std::pair<std::size_t, std::size_t>> pairs_in_order(const Configuration &a,
                                                                const Configuration &b) {
  std::vector<bool> a_paired(a.sections.size()), b_paired(b.sections.size());
  std::vector<std::pair<std::size_t, std::size_t>> candidates;
  for (bool by_service : {true, false})
    pair_by_key(a, b, by_service, a_paired, b_paired, candidates);
  std::sort(candidates.begin(), candidates.end(),
            [](const auto &x, const auto &y) { return x.second < y.second; });

  std::vector<std::size_t> tails;                                // candidate ending each run
  std::vector<std::size_t> before(candidates.size(), SIZE_MAX);  // the one before it in its run
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    auto at = std::lower_bound(
        tails.begin(), tails.end(), candidates[c].first,
        [&](std::size_t t, std::size_t a_index) { return candidates[t].first < a_index; });
    if (at != tails.begin()) before[c] = *(at - 1);
    if (at == tails.end())
      tails.push_back(c);
    else
      *at = c;
  }
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t c = tails.empty() ? SIZE_MAX : tails.back(); c != SIZE_MAX; c = before[c])
    pairs.push_back(candidates[c]);
  std::reverse(pairs.begin(), pairs.end());
  return pairs;
}

std::string services_named(const std::set<uint32_t> &saps) {
  std::string text = saps.size() == 1 ? "service" : "services";
  for (uint32_t sap : saps) text += " " + std::to_string(sap);
  return text;
}

}  // namespace

bool print_diff(std::ostream &out, const Configuration &a, const Configuration &b,
                const std::string &a_name, const std::string &b_name, const DiffLook &look) {
  std::vector<LineOrigin> origins;
  const Side before = lay_out(a, origins), after = lay_out(b, origins);
  if (before.text == after.text) return false;

  std::vector<DiffLine> lines;
  auto whole = [&](const Side &side, std::size_t from, std::size_t to, Edit edit) {
    for (std::size_t l = side.first_line[from]; l < side.first_line[to]; ++l)
      lines.push_back({edit, side.lines[l], side.origins[l]});
  };
  std::size_t next_a = 0, next_b = 0;
  std::vector<std::pair<std::size_t, std::size_t>> pairs = pairs_in_order(a, b);
  pairs.emplace_back(a.sections.size(), b.sections.size());  // the end pairs the ends
  for (const auto &[pa, pb] : pairs) {
    // What lies between two pairs is only on one side: removed before added, as diff -u.
    whole(before, next_a, pa, Edit::remove);
    whole(after, next_b, pb, Edit::add);
    if (pa == a.sections.size()) break;
    const std::size_t a_first = before.first_line[pa], b_first = after.first_line[pb];
    const std::span<const std::string_view> a_lines(before.lines.data() + a_first,
                                                    before.first_line[pa + 1] - a_first);
    const std::span<const std::string_view> b_lines(after.lines.data() + b_first,
                                                    after.first_line[pb + 1] - b_first);
    std::size_t i = 0, j = 0;
    for (Edit edit : edit_script(a_lines, b_lines)) {
      const bool from_a = edit != Edit::add;
      const std::size_t line = from_a ? a_first + i : b_first + j;
      const Side &side = from_a ? before : after;
      lines.push_back({edit, side.lines[line], side.origins[line]});
      i += edit != Edit::add;
      j += edit != Edit::remove;
    }
    next_a = pa + 1;
    next_b = pb + 1;
  }

  write_unified(
      out, a_name, b_name, lines,
      [&](std::span<const DiffLine> hunk) {
        const Section *section = nullptr;
        std::set<uint32_t> saps;
        for (const DiffLine &line : hunk) {
          if (line.edit == Edit::keep) continue;
          const LineOrigin &origin = origins[line.origin];
          if (section == nullptr) section = origin.section;
          saps.insert(origin.saps.begin(), origin.saps.end());
        }
        const std::string named = services_named(saps);
        return section && section->heading ? *section->heading + " (" + named + ")" : named;
      },
      look);
  return true;
}

}  // namespace acfgctl
