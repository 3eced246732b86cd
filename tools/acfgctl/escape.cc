/*
 * Walks text byte by byte and decides what may pass as it is. Both public functions handle ASCII
 * themselves and leave longer sequences to sequence_at, so they agree on what is well formed;
 * escape_controls rewrites what fails, while is_utf8 stops there.
 */
#include "escape.h"

#include <cstdint>

namespace acfgctl {
namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of two or more bytes at text[at] and the
// code point it encodes, or 0 when there is none (a stray or cut sequence, an overlong
// form, a surrogate, a code point above U+10FFFF).
std::size_t sequence_at(std::string_view text, std::size_t at, uint32_t &code_point) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  uint32_t min;
  // Leads C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF, so they
  // fall through to 0 like stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(byte)) return 0;
    // Each continuation byte adds six bits: C2 9B starts as 2 and becomes 2 << 6 | 0x1B, which is
    // 0x9B.
    code_point = code_point << 6 | (byte & 0x3F);
  }
  // The minimum catches overlong forms that the lead byte lets through, such as E0 80 80, which
  // decodes to 0.
  if (code_point < min || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
    return 0;
  return length;
}

void append_escaped(std::string &out, unsigned char byte) {
  static constexpr char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

}  // namespace

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
        append_escaped(out, byte);
      else
        out += static_cast<char>(byte);
      ++at;
      continue;
    }
    uint32_t code_point = 0;
    const std::size_t length = sequence_at(text, at, code_point);
    if (length == 0) {
      // Only one byte is consumed, so what follows is judged afresh: E2 41 becomes \xe2 and then a
      // plain A.
      append_escaped(out, byte);
      ++at;
    } else if (code_point <= 0x9F) {
      for (std::size_t i = 0; i < length; ++i)
        append_escaped(out, static_cast<unsigned char>(text[at + i]));
      at += length;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    uint32_t code_point = 0;
    if (static_cast<unsigned char>(text[at]) < 0x80)
      ++at;
    else if (const std::size_t length = sequence_at(text, at, code_point); length > 0)
      at += length;
    else
      return false;
  }
  return true;
}

}  // namespace acfgctl
