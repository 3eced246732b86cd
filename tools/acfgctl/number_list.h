// Lists of numbers as a person types them: "1-10,20,0x1a000000".
#ifndef ACFGCTL_NUMBER_LIST_H
#define ACFGCTL_NUMBER_LIST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace acfgctl {

// One number: decimal, or hexadecimal after "0x". Throws Failure(Exit::usage) naming
// `what` when the text is not a number or lies outside min to max.
uint32_t parse_number(std::string_view text, uint32_t min, uint32_t max, std::string_view what);

// Values that a list also takes by name, as interfaces are: `read` gives the value that an
// item names, or nothing; `examples` lists names for the message about an item that is
// neither a name nor a number.
struct ValueNames {
  std::function<std::optional<uint32_t>(std::string_view item)> read;
  std::string_view examples;
};

// Comma-separated numbers and inclusive ranges "A-B", each value within min to max, in the
// order given, repeats dropped. Throws Failure(Exit::usage) naming `what` for an empty
// item, a bad number, a value out of bounds, a range that runs backwards, or more than
// max_count values in all. With names, an item that names a value stands for it; an item
// that does not and starts with no digit is refused as neither a name nor a number.
std::vector<uint32_t> parse_number_list(std::string_view text, uint32_t min, uint32_t max,
                                        std::size_t max_count, std::string_view what,
                                        const ValueNames *names = nullptr);

}  // namespace acfgctl

#endif
