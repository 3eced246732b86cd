// The progress line: rewritten in place, and wiped only when it was shown.
#include <gtest/gtest.h>

#include <sstream>

#include "progress.h"

namespace {

using acfgctl::Progress;
using acfgctl::ProgressLine;

TEST(ProgressLine, RewritesItselfAndIsWipedAtTheEnd) {
  std::ostringstream out;
  {
    ProgressLine line(out);
    line.show(Progress{31, 1, 0, 0});
    line.show(Progress{31, 2, 1, 4096});
  }
  EXPECT_EQ(out.str(),
            "\racfgctl: 1 of 31 services done, 0 answered, 0 bytes\033[K"
            "\racfgctl: 2 of 31 services done, 1 answered, 4096 bytes\033[K"
            "\r\033[K");
}

TEST(ProgressLine, NeverShownLeavesNothing) {
  std::ostringstream out;
  { ProgressLine line(out); }
  EXPECT_EQ(out.str(), "");
}

}  // namespace
