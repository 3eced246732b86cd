// Service text made safe for a terminal.
#include <gtest/gtest.h>

#include <string>

#include "escape.h"

namespace {

struct Case {
  std::string text, shown;
};

TEST(EscapeControls, WritesEveryControlByteAsHexAndKeepsTheRest) {
  const Case cases[] = {
      {"interface Ethernet1/2\n  shutdown\n", "interface Ethernet1/2\n  shutdown\n"},
      {"\tkept\n", "\tkept\n"},
      {"\x1b[2J", "\\x1b[2J"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"cr\roverwrites", "cr\\x0doverwrites"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xc2\xa0", "\xc2\xa0"},  // U+00A0, the first code point after C1
      {"\xc2\x9b"
       "1m",
       "\\xc2\\x9b1m"},            // U+009B, CSI of the C1 controls
      {"\xc2\x80", "\\xc2\\x80"},  // U+0080
      {"\x9b"
       "1m",
       "\\x9b1m"},  // CSI as a lone 8-bit byte
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3", "\\xc3"},  // a sequence cut at the end
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // overlong '/' in three bytes
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xe2\x1b[", "\\xe2\\x1b["},                  // a cut sequence does not hide what follows
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(acfgctl::escape_controls(c.text), c.shown);
  }
}

}  // namespace
