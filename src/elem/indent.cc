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

void indent_append(GString *text, uint32_t level) {
  // A deeper level is capped rather than refused: the line keeps its text, only its
  // indentation stops growing, and no operation gains a failure of its own for it.
  const uint32_t capped = level < ACFG_INDENT_MAX ? level : ACFG_INDENT_MAX;
  if (capped != 0) g_string_append_len(text, kBlanks.data(), 2 * static_cast<gssize>(capped));
}

}  // namespace acfg
