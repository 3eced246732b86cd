// Lists as a person types them: "1-10, 20,0x1a000000", items separated by commas.
#ifndef ACFGCTL_NUMBER_LIST_H
#define ACFGCTL_NUMBER_LIST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace acfgctl {

// One number: decimal, or hexadecimal after "0x". Throws Failure(Exit::usage) naming
// `what` when the text is not a number or lies outside min to max.
uint32_t parse_number(std::string_view text, uint32_t min, uint32_t max, std::string_view what);

// Takes a value of the list being read; throws when the list holds too many.
using Take = std::function<void(uint32_t value)>;

// Reads one item, never empty and without the blanks around it, giving each value it
// stands for to take; throws Failure(Exit::usage) naming the option when it cannot.
using ItemReader = std::function<void(std::string_view item, const Take &take)>;

// Comma-separated items, each read by `read`, their values in the order given, repeats
// dropped. Throws Failure(Exit::usage) naming `what` for an empty item, for more than
// max_count values in all, and for what `read` refuses.
std::vector<uint32_t> parse_list(std::string_view text, std::size_t max_count,
                                 std::string_view what, const ItemReader &read);

// "A", or an inclusive range "A-B" (blanks around the dash are fine), each number within
// min to max. Throws Failure(Exit::usage) naming `what` for a bad number, a value out of
// bounds, or a range that is incomplete or runs backwards.
void read_number_range(std::string_view item, uint32_t min, uint32_t max, std::string_view what,
                       const Take &take);

// A list of numbers and ranges, each value within min to max: parse_list with
// read_number_range.
std::vector<uint32_t> parse_number_list(std::string_view text, uint32_t min, uint32_t max,
                                        std::size_t max_count, std::string_view what);

// text without the blanks and tabs at its ends.
std::string_view trimmed(std::string_view text);

}  // namespace acfgctl

#endif
