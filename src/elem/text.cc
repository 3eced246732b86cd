// Text lines of an element, and the rounding of strings into 32-bit records.
#include <cstring>

#include "acfg/elem.h"

uint32_t acfg_get_padded_string_length(const char *s) {
  if (s == nullptr) return 0;
  uint32_t n = static_cast<uint32_t>(std::strlen(s)) + 1;
  if (n % 4 != 0) n += 4 - n % 4;
  return n;
}
