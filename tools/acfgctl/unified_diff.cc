#include "unified_diff.h"

#include <algorithm>
#include <cstdint>

#include "escape.h"

namespace acfgctl {
namespace {

// Beyond this many differences the search stops: the rounds kept to follow the path back
// take memory that grows with the square of it (here about 16 MiB).
constexpr int32_t max_differences = 2048;

// Myers' greedy search for the furthest reaching path on each diagonal k = x - y, between
// a and b that share neither their first nor their last line. Round d keeps the furthest x
// of diagonals -d to d, so that the path can be followed back. Appends the script to ops.
void search(std::span<const std::string_view> a, std::span<const std::string_view> b,
            std::vector<Edit> &ops) {
  const int32_t n = static_cast<int32_t>(a.size()), m = static_cast<int32_t>(b.size());
  std::vector<std::vector<int32_t>> rounds;  // rounds[d][k + d]: furthest x on diagonal k
  auto x_at = [&](int32_t d, int32_t k) { return rounds[d][static_cast<std::size_t>(k + d)]; };
  auto goes_down = [&](int32_t d, int32_t k) {  // from diagonal k + 1 of round d - 1
    return k == -d || (k != d && x_at(d - 1, k - 1) < x_at(d - 1, k + 1));
  };
  int32_t d = 0;
  for (bool reached = false; !reached; ++d) {
    if (d > max_differences) {
      ops.insert(ops.end(), a.size(), Edit::remove);
      ops.insert(ops.end(), b.size(), Edit::add);
      return;
    }
    std::vector<int32_t> &row = rounds.emplace_back(static_cast<std::size_t>(2 * d + 1));
    for (int32_t k = -d; k <= d; k += 2) {
      int32_t x = d == 0 ? 0 : goes_down(d, k) ? x_at(d - 1, k + 1) : x_at(d - 1, k - 1) + 1;
      int32_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)])
        ++x, ++y;
      row[static_cast<std::size_t>(k + d)] = x;
      if (x >= n && y >= m) reached = true;
    }
  }

  std::vector<Edit> path;
  int32_t x = n, y = m;
  for (--d; d >= 0; --d) {
    const int32_t k = x - y;
    const int32_t previous_k = d == 0 ? 0 : goes_down(d, k) ? k + 1 : k - 1;
    const int32_t previous_x = d == 0 ? 0 : x_at(d - 1, previous_k);
    const int32_t previous_y = previous_x - previous_k;
    for (; x > previous_x && y > previous_y; --x, --y) path.push_back(Edit::keep);
    if (d > 0) path.push_back(x == previous_x ? Edit::add : Edit::remove);
    x = previous_x;
    y = previous_y;
  }
  ops.insert(ops.end(), path.rbegin(), path.rend());
}

}  // namespace

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a newline, end is npos and substr takes the rest. "a\nb" and "a\nb\n" both give two
    // lines.
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::vector<Edit> edit_script(std::span<const std::string_view> a,
                              std::span<const std::string_view> b) {
  // The common start and end cost the search nothing when left out of it.
  std::size_t start = 0;
  while (start < a.size() && start < b.size() && a[start] == b[start]) ++start;
  std::size_t end = 0;
  while (end < a.size() - start && end < b.size() - start &&
         a[a.size() - 1 - end] == b[b.size() - 1 - end])
    ++end;
  std::vector<Edit> ops(start, Edit::keep);
  search(a.subspan(start, a.size() - start - end), b.subspan(start, b.size() - start - end), ops);
  ops.insert(ops.end(), end, Edit::keep);
  return ops;
}

void write_unified(std::ostream &out, const std::string &a_name, const std::string &b_name,
                   std::span<const DiffLine> lines, const HunkHeading &heading,
                   const DiffLook &look, std::size_t context) {
  auto shown = [&](std::string_view text) {
    return look.escape ? escape_controls(text) : std::string(text);
  };
  // A line of the diff, in the colour given when the look has colour.
  auto line = [&](const char *colour, std::string_view text, std::string_view rest = "") {
    if (look.colour) out << colour;
    out << text;
    if (look.colour) out << "\033[m";
    out << rest << '\n';
  };
  // For each line, the lines of a and of b before it.
  std::vector<std::size_t> a_before(lines.size() + 1, 0), b_before(lines.size() + 1, 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    a_before[i + 1] = a_before[i] + (lines[i].edit != Edit::add);
    b_before[i + 1] = b_before[i] + (lines[i].edit != Edit::remove);
  }

  bool changed = false;
  std::size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].edit == Edit::keep) {
      ++i;
      continue;
    }
    if (!changed) {
      line("\033[1m", "--- " + shown(a_name));
      line("\033[1m", "+++ " + shown(b_name));
    }
    changed = true;
    // A hunk: from `context` lines before this change to `context` lines after the last
    // change that lies within twice the context of the one before it.
    std::size_t start = i >= context ? i - context : 0, last = i;
    for (std::size_t j = i; j < lines.size() && j <= last + 2 * context; ++j)
      if (lines[j].edit != Edit::keep) last = j;
    const std::size_t end = std::min(lines.size(), last + context + 1);

    const std::size_t a_count = a_before[end] - a_before[start];
    const std::size_t b_count = b_before[end] - b_before[start];
    const std::string name = heading ? heading(lines.subspan(start, end - start)) : "";
    line("\033[36m",
         "@@ -" + std::to_string(a_before[start] + (a_count > 0)) + ',' + std::to_string(a_count) +
             " +" + std::to_string(b_before[start] + (b_count > 0)) + ',' +
             std::to_string(b_count) + " @@",
         name.empty() ? "" : " " + shown(name));
    for (std::size_t j = start; j < end; ++j) {
      const std::string text = shown(lines[j].text);
      if (lines[j].edit == Edit::keep)
        out << ' ' << text << '\n';
      else if (lines[j].edit == Edit::add)
        line("\033[32m", "+" + text);
      else
        line("\033[31m", "-" + text);
    }
    i = end;
  }
}

}  // namespace acfgctl
