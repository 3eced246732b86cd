// Reading the GStrings of an element tree, where a missing string reads as empty.
#ifndef ACFG_SRC_WIRE_GSTR_H
#define ACFG_SRC_WIRE_GSTR_H

#include <glib.h>

#include <cstddef>

namespace acfg::gstr {

inline size_t length(const GString *s) {
  return s != nullptr ? s->len : 0;
}

// The characters with their NUL: length(s) + 1 bytes.
inline const char *chars(const GString *s) {
  return s != nullptr ? s->str : "";
}

}  // namespace acfg::gstr

#endif
