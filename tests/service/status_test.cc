// Texts and symbolic names of status codes.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "acfg/status.h"

namespace {

struct TableRow {
  const char *name;
  uint32_t code;
  const char *text;
};

#define ACFG_TEST_ROW(name, code, text) {#name, code, text},
// The rows are expanded from the status map itself, with each name turned into a string, so a code
// added to the map is tested without a change here.
const TableRow kTable[] = {ACFG_STATUS_MAP(ACFG_TEST_ROW)};
#undef ACFG_TEST_ROW

// Every code of the table has its own name and its own text.
TEST(StatusText, EveryTableCodeHasItsOwnNameAndText) {
  std::set<std::string> names, texts;
  for (const TableRow &row : kTable) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(acfg_status_name(row.code), row.name);
    EXPECT_STREQ(acfg_status_str(row.code), row.text);
    EXPECT_NE(std::string(row.text), "");
    names.insert(acfg_status_name(row.code));
    texts.insert(acfg_status_str(row.code));
  }
  // A set drops duplicates, so its size equals the row count only if no two codes share a name;
  // the next line does the same for texts.
  EXPECT_EQ(names.size(), std::size(kTable));
  EXPECT_EQ(texts.size(), std::size(kTable));
}

TEST(StatusText, OutsideServiceErrorsAndUnknownCodes) {
  struct Case {
    uint32_t status;
    const char *text;
    const char *name;
  };
  // The expected texts hold Linux error numbers and messages. 4095 is the largest value 12 bits
  // can hold and names no error, so its name falls back to that of the base code.
  const Case cases[] = {
      {acfg_status_from_errno(ECONNREFUSED),
       "error number 111 of an outside service (Connection refused)", "ECONNREFUSED"},
      {acfg_status_from_errno(ENOENT),
       "error number 2 of an outside service (No such file or directory)", "ENOENT"},
      // The low 12 bits only: 0x1002 is error number 2.
      {acfg_status_from_errno(0x1000 | ENOENT),
       "error number 2 of an outside service (No such file or directory)", "ENOENT"},
      {acfg_status_from_errno(4095), "error number 4095 of an outside service (unknown error)",
       "ACFG_E_ERRNO_BASE"},
      {0x405F0004u, "unknown status", "unknown"},  // a gap in the table
      {0xFFFFFFFFu, "unknown status", "unknown"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_STREQ(acfg_status_str(c.status), c.text);
    EXPECT_STREQ(acfg_status_name(c.status), c.name);
  }
}

// Two threads naming different outside errors at once each read their own text.
TEST(StatusText, TextsOfTwoThreadsDoNotMix) {
  // The text is copied into a string and compared on each of the 20000 rounds, so a buffer shared
  // between the threads would likely show the other thread's text at least once.
  auto name_often = [](int e, const char *expected, bool *all_right) {
    for (int i = 0; i < 20000; ++i)
      if (std::string(acfg_status_str(acfg_status_from_errno(e))) != expected) *all_right = false;
  };
  // Each thread has its own flag, which it can only lower, so a single mismatch is kept. The flags
  // are read after both joins, which keeps the reads free of a race.
  bool first_right = true, second_right = true;
  std::thread first(name_often, ECONNREFUSED,
                    "error number 111 of an outside service (Connection refused)", &first_right);
  std::thread second(name_often, EPIPE, "error number 32 of an outside service (Broken pipe)",
                     &second_right);
  first.join();
  second.join();
  EXPECT_TRUE(first_right);
  EXPECT_TRUE(second_right);
}

}  // namespace
