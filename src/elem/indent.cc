// Indentation of configuration lines: two blanks a level, at most ACFG_INDENT_MAX levels.
#include <array>

#include "elem/elem_internal.h"

namespace {

constexpr size_t kBlanksMax = 2 * ACFG_INDENT_MAX;

constexpr std::array<char, kBlanksMax> make_blanks() {
  std::array<char, kBlanksMax> blanks{};
  blanks.fill(' ');
  return blanks;
}

constexpr std::array<char, kBlanksMax> kBlanks = make_blanks();

}  // namespace

namespace acfg {

std::string_view indent_blanks(uint32_t level) {
  // A deeper level is capped rather than refused: the line keeps its text, only its
  // indentation stops growing, and no operation gains a failure of its own for it.
  const uint32_t capped = level < ACFG_INDENT_MAX ? level : ACFG_INDENT_MAX;
  return {kBlanks.data(), 2 * size_t{capped}};
}

void indent_append(GString *text, uint32_t level) {
  const std::string_view blanks = indent_blanks(level);
  if (!blanks.empty()) g_string_append_len(text, blanks.data(), static_cast<gssize>(blanks.size()));
}

}  // namespace acfg
