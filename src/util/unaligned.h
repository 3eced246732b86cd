// Loads and stores of host-order words at any alignment: message payloads, TLV records and
// saved command copies place their words wherever the bytes before them end. Header only,
// so that the library, the platform stand-ins and the tools share it without linking it.
#ifndef ACFG_SRC_UTIL_UNALIGNED_H
#define ACFG_SRC_UTIL_UNALIGNED_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace acfg::unaligned {

// The Word at base + offset.
template <typename Word = uint32_t>
Word load(const void *base, std::size_t offset = 0) {
  static_assert(std::is_trivially_copyable_v<Word>);
  Word word;
  std::memcpy(&word, static_cast<const unsigned char *>(base) + offset, sizeof word);
  return word;
}

// Writes word at base + offset.
template <typename Word>
void store(void *base, std::size_t offset, Word word) {
  static_assert(std::is_trivially_copyable_v<Word>);
  std::memcpy(static_cast<unsigned char *>(base) + offset, &word, sizeof word);
}

}  // namespace acfg::unaligned

#endif
