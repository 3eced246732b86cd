// Terminated copies of the fixed-size name fields of generator table rows.
#ifndef ACFG_SRC_DISPATCH_FIELD_TEXT_H
#define ACFG_SRC_DISPATCH_FIELD_TEXT_H

#include <cstddef>
#include <cstring>

namespace acfg {

// The text of a char[N] field up to its terminator, or all N characters when it has none:
// a name that fills its whole field is cut there instead of read past.
template <size_t N>
class FieldText {
 public:
  explicit FieldText(const char (&field)[N]) {
    const size_t length = strnlen(field, N);
    std::memcpy(text_, field, length);
    text_[length] = '\0';
  }
  const char *c_str() const { return text_; }

 private:
  char text_[N + 1];
};

}  // namespace acfg

#endif
