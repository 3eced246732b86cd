/*
 * Turns the text of a list option into distinct numbers in the order typed. parse_number_list
 * hands parse_list a reader built on read_number_range; parse_list cuts the text at commas and
 * gives each trimmed item to that reader, which passes its numbers back through a callback. The
 * callback alone drops repeats and enforces the count, so another reader gets both rules too. Bad
 * input leaves by exception, never as a partial list.
 */
#include "number_list.h"

#include <charconv>
#include <set>
#include <string>

#include "failure.h"

namespace acfgctl {
namespace {

// Marked noreturn since callers carry on below a call as if the check had passed.
[[noreturn]] void refuse(std::string_view what, const std::string &why) {
  throw Failure(Exit::usage, std::string(what) + ": " + why);
}

}  // namespace

// Only blanks and tabs go; a newline stays and later fails as part of a number.
std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

uint32_t parse_number(std::string_view text, uint32_t min, uint32_t max, std::string_view what) {
  std::string_view digits = text;
  int base = 10;
  // A bare "0x" is too short for this test, so it is read as decimal, stops at the x and is
  // refused. "010" is decimal ten.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || error == std::errc::invalid_argument ||
      end != digits.data() + digits.size())
    refuse(what, "\"" + std::string(text) + "\" is not a number");
  // On overflow from_chars still moves end past all the digits, so "4294967296" gets through the
  // check above and is reported here as out of range, not as malformed.
  if (error == std::errc::result_out_of_range || value < min || value > max)
    refuse(what, std::string(text) + " is out of range " + std::to_string(min) + "-" +
                     std::to_string(max));
  return value;
}

std::vector<uint32_t> parse_list(std::string_view text, std::size_t max_count,
                                 std::string_view what, const ItemReader &read) {
  std::vector<uint32_t> values;
  std::set<uint32_t> seen;
  const Take take = [&](uint32_t v) {
    // Repeats return before the count is checked: with max_count 2, "1,2,1" passes and "1,2,3" is
    // refused.
    if (!seen.insert(v).second) return;
    if (values.size() == max_count)
      refuse(what, "more than " + std::to_string(max_count) + " values");
    values.push_back(v);
  };
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string_view item =
        trimmed(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (item.empty()) refuse(what, "empty item in \"" + std::string(text) + "\"");
    read(item, take);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return values;
}

void read_number_range(std::string_view item, uint32_t min, uint32_t max, std::string_view what,
                       const Take &take) {
  std::size_t dash = item.find('-');
  if (dash == std::string_view::npos) return take(parse_number(item, min, max, what));
  std::string_view from = trimmed(item.substr(0, dash)), to = trimmed(item.substr(dash + 1));
  if (from.empty() || to.empty())
    refuse(what, "\"" + std::string(item) + "\" is not a number or a range");
  uint32_t first = parse_number(from, min, max, what);
  uint32_t last = parse_number(to, min, max, what);
  if (first > last) refuse(what, "range " + std::string(item) + " runs backwards");
  // The counter is 64 bits wide because a 32-bit one would wrap after 4294967295 and never pass
  // last.
  for (uint64_t v = first; v <= last; ++v) take(static_cast<uint32_t>(v));
}

std::vector<uint32_t> parse_number_list(std::string_view text, uint32_t min, uint32_t max,
                                        std::size_t max_count, std::string_view what) {
  return parse_list(text, max_count, what, [&](std::string_view item, const Take &take) {
    read_number_range(item, min, max, what, take);
  });
}

}  // namespace acfgctl
