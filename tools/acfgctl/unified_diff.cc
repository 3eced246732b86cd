/*
 * Compares two lists of lines and prints the differences as hunks. edit_script() finds the fewest
 * removals and additions, as one list of steps from the start of both lists to their ends.
 * unified_hunks() counts the lines of a and b used before each step, groups nearby changes, and
 * takes line numbers and text from those counts. Lines are views, so the text behind them must
 * outlive their use.
 */
#include "unified_diff.h"

#include <algorithm>
#include <cstddef>

namespace acfgctl {
namespace {

enum class Op { keep, remove, add };

// Myers' greedy search for the furthest reaching path on each diagonal k = x - y, with the
// state of every round kept so that the path can be followed back.
std::vector<Op> edit_script(const std::vector<std::string_view> &a,
                            const std::vector<std::string_view> &b) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(a.size());
  const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(b.size());
  // Shifts diagonal k, which may be negative, to an index from 0; the extra 1 leaves room for the
  // neighbours k - 1 and k + 1 at the edges.
  const std::ptrdiff_t offset = n + m + 1;
  std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * offset + 1), 0);
  auto at = [&](std::vector<std::ptrdiff_t> &row, std::ptrdiff_t k) -> std::ptrdiff_t & {
    return row[static_cast<std::size_t>(k + offset)];
  };
  // Down means adding a line of b, arriving from k + 1; otherwise a line of a is removed, arriving
  // from k - 1. The search and the walk back must decide alike, so both use this.
  auto goes_down = [&](std::vector<std::ptrdiff_t> &row, std::ptrdiff_t k, std::ptrdiff_t d) {
    return k == -d || (k != d && at(row, k - 1) < at(row, k + 1));
  };

  std::vector<std::vector<std::ptrdiff_t>> rounds;
  for (std::ptrdiff_t d = 0;; ++d) {
    // Copied before the round changes v, so rounds[d] holds the ends of round d - 1 that round d
    // builds on.
    rounds.push_back(v);
    bool reached = false;
    // After d edits only every second diagonal can be reached. The neighbours read here therefore
    // still hold the previous round's values, though v is updated in place.
    for (std::ptrdiff_t k = -d; k <= d && !reached; k += 2) {
      std::ptrdiff_t x = goes_down(v, k, d) ? at(v, k + 1) : at(v, k - 1) + 1;
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)])
        ++x, ++y;
      at(v, k) = x;
      reached = x >= n && y >= m;
    }
    if (reached) break;
  }

  // Walks back from the end of both lists, one edit a round, collecting steps in reverse. For a =
  // A, B and b = A, C it collects add, remove, keep, which reverses to keep A, remove B, add C.
  std::vector<Op> ops;
  std::ptrdiff_t x = n, y = m;
  for (std::ptrdiff_t d = static_cast<std::ptrdiff_t>(rounds.size()) - 1; d >= 0; --d) {
    std::vector<std::ptrdiff_t> &row = rounds[static_cast<std::size_t>(d)];
    std::ptrdiff_t k = x - y;
    std::ptrdiff_t previous_k = goes_down(row, k, d) ? k + 1 : k - 1;
    // Round 0 has no edit before it, only equal lines back to the start.
    std::ptrdiff_t previous_x = d == 0 ? 0 : at(row, previous_k);
    std::ptrdiff_t previous_y = d == 0 ? 0 : previous_x - previous_k;
    for (; x > previous_x && y > previous_y; --x, --y) ops.push_back(Op::keep);
    if (d > 0) ops.push_back(x == previous_x ? Op::add : Op::remove);
    x = previous_x;
    y = previous_y;
  }
  std::reverse(ops.begin(), ops.end());
  return ops;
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

std::string unified_hunks(const std::vector<std::string_view> &a,
                          const std::vector<std::string_view> &b, std::size_t context) {
  std::vector<Op> ops = edit_script(a, b);
  // For each step of the script, the a and b lines before it.
  std::vector<std::size_t> a_before(ops.size() + 1, 0), b_before(ops.size() + 1, 0);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    a_before[i + 1] = a_before[i] + (ops[i] != Op::add);
    b_before[i + 1] = b_before[i] + (ops[i] != Op::remove);
  }

  std::string out;
  std::size_t i = 0;
  while (i < ops.size()) {
    if (ops[i] == Op::keep) {
      ++i;
      continue;
    }
    // A hunk: from `context` lines before this change to `context` lines after the last
    // change that lies within twice the context of the one before it.
    std::size_t start = i >= context ? i - context : 0, end = i;
    // Moving end along lets a chain of close changes share a hunk. With context 3, changes at
    // steps 10 and 16 join, while 10 and 17 give two hunks.
    for (std::size_t j = i; j < ops.size() && j <= end + 2 * context; ++j)
      if (ops[j] != Op::keep) end = j;
    // From here end is one past the hunk's last step.
    end = std::min(ops.size(), end + context + 1);

    std::size_t a_count = a_before[end] - a_before[start];
    std::size_t b_count = b_before[end] - b_before[start];
    // Line numbers count from 1, but an empty side names the line before it: adding one line to an
    // empty list gives "@@ -0,0 +1,1 @@".
    out += "@@ -" + std::to_string(a_before[start] + (a_count > 0)) + "," +
           std::to_string(a_count) + " +" + std::to_string(b_before[start] + (b_count > 0)) + "," +
           std::to_string(b_count) + " @@\n";
    for (std::size_t j = start; j < end; ++j) {
      if (ops[j] == Op::add) {
        out += '+';
        out += b[b_before[j]];
      } else {
        out += ops[j] == Op::keep ? ' ' : '-';
        out += a[a_before[j]];
      }
      out += '\n';
    }
    // The next change lies more than twice the context past the last one, so its leading context
    // cannot overlap this hunk.
    i = end;
  }
  return out;
}

}  // namespace acfgctl
