// The number an address word holds for a record: the command-line library's records keep
// addresses in words (a message's magic word is its own address + CLI_MAGIC, a tx header
// keeps where its message starts and ends), which the library, the platform stand-in and
// acfgctl compute and compare alike. Header only, as unaligned.h.
#ifndef ACFG_SRC_UTIL_ADDRESS_H
#define ACFG_SRC_UTIL_ADDRESS_H

#include <cstdint>

namespace acfg {

inline uintptr_t address(const void *p) {
  return reinterpret_cast<uintptr_t>(p);
}

}  // namespace acfg

#endif
