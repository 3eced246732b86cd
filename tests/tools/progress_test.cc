// The progress line: rewritten in place, cut to the terminal, and wiped only when shown.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <string>

#include "progress.h"

namespace {

using acfgctl::Progress;
using acfgctl::ProgressLine;

// What a ProgressLine writes while f runs, read from a pipe it writes to.
template <typename F>
std::string written(F f) {
  int ends[2];
  EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0);
  {
    ProgressLine line(ends[1]);
    f(line);
  }
  close(ends[1]);
  std::string text;
  char block[512];
  for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;)
    text.append(block, static_cast<size_t>(n));
  close(ends[0]);
  return text;
}

TEST(ProgressLine, RewritesItselfAndIsWipedAtTheEnd) {
  EXPECT_EQ(written([](ProgressLine &line) {
              line.show(Progress{31, 1, 0, 0, {76}});
              line.show(Progress{31, 2, 1, 4096, {}});
            }),
            "\racfgctl: 1/31 done; awaiting 76; 0 answered, 0 bytes\033[K"
            "\racfgctl: 2/31 done; 1 answered, 4096 bytes\033[K"
            "\r\033[K");
  EXPECT_EQ(written([](ProgressLine &) {}), "") << "never shown, nothing to wipe";
}

// Cut to fewer columns than the terminal has, so that it never wraps to a second row.
TEST(ProgressLine, FitsTheTerminalNamingTheServicesThatFit) {
  const Progress progress{31, 12, 3, 1245184, {76, 167, 175}};
  const std::string done = "acfgctl: 12/31 done", counts = "; 3 answered, 1245184 bytes";
  struct Case {
    std::size_t columns;
    std::string text;
  };
  const Case cases[] = {
      {200, done + "; awaiting 76 167 175" + counts},
      {done.size() + 21 + counts.size() + 1, done + "; awaiting 76 167 175" + counts},
      {done.size() + 21 + counts.size(), done + "; awaiting 76 167 175"},
      {done.size() + 22, done + "; awaiting 76 167 175"},
      {done.size() + 21, done + "; awaiting 76 167 +1"},
      {done.size() + 17, done + "; awaiting 76 +2"},
      {done.size() + 14, done + "; awaiting +3"},
      {done.size() + 13, done},
      {10, done.substr(0, 9)},
      {1, ""},
      {0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.columns);
    std::string text = ProgressLine::text(progress, c.columns);
    EXPECT_EQ(text, c.text);
    EXPECT_LT(text.size(), std::max<std::size_t>(c.columns, 1));
  }
}

}  // namespace
