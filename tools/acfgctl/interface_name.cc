/*
 * Turns lists of interface names, abbreviations, ranges and plain numbers into ifindexes, and an
 * ifindex back into its name. One InterfaceReader serves a whole list: it offers each item to the
 * command-line library first, then tries it as plain numbers, then as a type with numbers. It
 * remembers the last type, so items must come in list order: in "Vlan10,20" the 20 is read as
 * Vlan20. Text that fits none of these ends in a Failure with Exit::usage.
 */
#include "interface_name.h"

#include <charconv>
#include <optional>
#include <string>

#include "failure.h"
#include "natural_order.h"
#include "number_list.h"
#include "platform/cli_ifname.h"
#include "request.h"

namespace acfgctl {
namespace {

constexpr const char *examples =
    "Ethernet1/2, eth1/1-4, Ethernet101/1/7, Po5, Vlan10,20, lo0, mgmt0";

bool is_type_letter(char c) {
  // A hyphen counts as a letter, so that a type's name may contain one. The hyphen of a range is
  // not mistaken for it, because the word ends at the first digit: "eth1/1-4" gives "eth".
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Whether name begins with word, regardless of case.
bool begins_with(std::string_view name, std::string_view word) {
  if (word.size() > name.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (folded(name[i]) != folded(word[i])) return false;
  return true;
}

// The types that word names: the one it spells whole, else every one it begins.
std::vector<std::string_view> types_named(std::string_view word,
                                          std::span<const std::string_view> types) {
  std::vector<std::string_view> begun;
  for (std::string_view type : types) {
    if (!begins_with(type, word)) continue;
    if (type.size() == word.size()) return {type};
    begun.push_back(type);
  }
  return begun;
}

// Numbers separated by "/", as the fields of a name are written; none when the text is not
// such numbers.
std::optional<std::vector<uint32_t>> fields_of(std::string_view text) {
  std::vector<uint32_t> fields;
  while (true) {
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, a trailing slash as in "1/", and a field above 4294967295 all end here with no
    // result.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    fields.push_back(value);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) return fields;
    if (text[0] != '/') return std::nullopt;
    text.remove_prefix(1);
  }
}

std::string name_of(std::string_view type, const std::vector<uint32_t> &fields) {
  std::string name(type);
  for (std::size_t i = 0; i < fields.size(); ++i)
    name += (i == 0 ? "" : "/") + std::to_string(fields[i]);
  return name;
}

// Reads the items of one list, keeping the type of the item before for the items that
// give only numbers.
class InterfaceReader {
 public:
  InterfaceReader(std::span<const std::string_view> types, std::string_view what)
      : types_(types), what_(what) {}

  void read(std::string_view item, const Take &take) {
    std::size_t numbers = 0;
    while (numbers < item.size() && is_type_letter(item[numbers])) ++numbers;
    std::string_view word = item.substr(0, numbers), rest = trimmed(item.substr(numbers));
    uint32_t ifindex;
    if (ifindex_from_name(std::string(item).c_str(), &ifindex) == 0) {
      std::vector<std::string_view> named = types_named(word, types_);
      // An empty word begins every type, so a bare number that the library accepts clears the
      // remembered type when there are several types. An ambiguous word clears it too, rather than
      // leaving an older type in force.
      type_ = named.size() == 1 ? named.front() : std::string_view();
      return take(ifindex);
    }
    // A bare item is a number or a range of numbers when no type came before, or when it is
    // hexadecimal. This branch leaves type_ alone, so a later decimal item still gets the type.
    if (word.empty() && (type_.empty() || rest.starts_with("0x") || rest.starts_with("0X")))
      return read_number_range(item, 0, UINT32_MAX, what_, take);
    if (!word.empty()) type_ = type_of(word, item);
    read_names(item, rest, take);
  }

 private:
  std::string_view type_of(std::string_view word, std::string_view item) const {
    std::vector<std::string_view> named = types_named(word, types_);
    if (named.empty()) refuse_item(item);
    if (named.size() > 1) {
      std::string choices;
      // Three choices read "a, b or c", and two read "a or b".
      for (std::size_t i = 0; i < named.size(); ++i)
        choices += std::string(i == 0                  ? ""
                               : i + 1 == named.size() ? " or "
                                                       : ", ") +
                   std::string(named[i]);
      refuse("\"" + std::string(item) + "\" is ambiguous: " + choices);
    }
    return named.front();
  }

  // The numbers of a name, or of a range of names over the last number.
  void read_names(std::string_view item, std::string_view rest, const Take &take) const {
    // The type's word is already cut off, so the first hyphen here belongs to a range. Without
    // one, substr takes the whole text.
    std::size_t dash = rest.find('-');
    std::optional<std::vector<uint32_t>> fields = fields_of(trimmed(rest.substr(0, dash)));
    if (!fields) refuse_item(item);
    uint32_t last = fields->back();
    if (dash != std::string_view::npos) {
      // The end of a range repeats the fields before the last, or gives the last alone.
      std::optional<std::vector<uint32_t>> end = fields_of(trimmed(rest.substr(dash + 1)));
      // For "1/1-4" the end has one field and nothing is compared. For "1/1-1/4" the leading 1
      // must match the start's, so "1/1-2/4" is refused, as is an end with another number of
      // fields.
      if (!end || (end->size() != 1 && end->size() != fields->size()) ||
          !std::equal(end->begin(), end->end() - 1, fields->end() - end->size()))
        refuse_item(item);
      last = end->back();
      if (last < fields->back()) refuse("range " + std::string(item) + " runs backwards");
    }
    // Counts in 64 bits, since a 32-bit counter would wrap to 0 after 4294967295 and a range
    // ending there would not stop. Each name is looked up by itself, so one missing interface
    // refuses the range.
    for (uint64_t n = fields->back(); n <= last; ++n) {
      fields->back() = static_cast<uint32_t>(n);
      std::string name = name_of(type_, *fields);
      uint32_t ifindex;
      if (ifindex_from_name(name.c_str(), &ifindex) != 0) {
        if (dash == std::string_view::npos) refuse_item(item);
        refuse("\"" + std::string(item) + "\": " + name + " names no interface");
      }
      take(ifindex);
    }
  }

  [[noreturn]] void refuse_item(std::string_view item) const {
    refuse("\"" + std::string(item) + "\" is neither a number nor a name such as " + examples);
  }

  [[noreturn]] void refuse(const std::string &why) const {
    throw Failure(Exit::usage, std::string(what_) + ": " + why);
  }

  std::span<const std::string_view> types_;
  std::string_view what_;
  // Views an entry of types_, not the text of an item, so it stays valid from one item to the
  // next. Empty while no type is remembered.
  std::string_view type_;
};

}  // namespace

std::string interface_name(uint32_t ifindex) {
  char name[128];  // the command-line library writes at most 127 bytes and the terminator
  ifindex_to_name(name, sizeof name, ifindex);
  return name;
}

std::span<const std::string_view> interface_types() {
  // Filled on the first call by counting up until the library returns null for a number. The views
  // keep the library's pointers, so its strings must last as long as the program uses them.
  static const std::vector<std::string_view> types = [] {
    std::vector<std::string_view> names;
    for (uint32_t n = 0; const char *name = ifindex_type_name(n); ++n) names.emplace_back(name);
    return names;
  }();
  return types;
}

std::vector<uint32_t> parse_interface_list(std::string_view text, std::string_view what,
                                           std::span<const std::string_view> types) {
  InterfaceReader reader(types, what);
  return parse_list(text, max_ifindexes, what,
                    [&](std::string_view item, const Take &take) { reader.read(item, take); });
}

}  // namespace acfgctl
