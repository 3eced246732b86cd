#include "natural_order.h"

#include <cstddef>

namespace acfgctl {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The run of digits starting at pos, without its leading zeros; pos moves past the run.
std::string_view digit_run(std::string_view s, std::size_t &pos) {
  std::size_t start = pos;
  while (pos < s.size() && is_digit(s[pos])) ++pos;
  std::string_view run = s.substr(start, pos - start);
  std::size_t zeros = run.find_first_not_of('0');
  return zeros == std::string_view::npos ? run.substr(run.size()) : run.substr(zeros);
}

// Compares numbers of any length: a longer run of significant digits is the larger value.
int compare_values(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int natural_compare(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      if (int c = compare_values(digit_run(a, i), digit_run(b, j))) return c;
      continue;
    }
    unsigned char ca = folded(a[i]), cb = folded(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace acfgctl
