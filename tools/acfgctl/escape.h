// Text from services made safe to show on a terminal. A service's configuration is
// another process's data: shown as it is, an escape sequence in it could clear the
// operator's screen, set the window title or answer back to the terminal.
#ifndef ACFGCTL_ESCAPE_H
#define ACFGCTL_ESCAPE_H

#include <string>
#include <string_view>

namespace acfgctl {

// text with every byte that a terminal could take as a control written as \xNN: the C0
// controls except tab and newline, DEL, the C1 controls U+0080 to U+009F (each of their
// two bytes), and every byte that is not part of a well-formed UTF-8 sequence, since a
// terminal that does not decode UTF-8 takes bytes 0x80 to 0x9F as C1 controls. Everything
// else, printable UTF-8 included, stays as it is.
std::string escape_controls(std::string_view text);

// Whether text is well-formed UTF-8 throughout, as the escaping above judges a sequence.
bool is_utf8(std::string_view text);

}  // namespace acfgctl

#endif
