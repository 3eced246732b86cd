// Texts and symbolic names of status codes.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "acfg/status.h"

namespace {

// What a caller reads for each code: its value, its constant, its name and its text, as
// programs and peers see them. The values are fixed for good; a new code is a new row.
struct Row {
  uint32_t value;
  uint32_t constant;
  const char *name;
  const char *text;
};
const Row kCodes[] = {
    {0x00000000u, ACFG_OK, "ACFG_OK", "success"},
    {0x405F0001u, ACFG_E_RANGE, "ACFG_E_RANGE", "value out of range"},
    {0x405F0002u, ACFG_E_NOT_FOUND, "ACFG_E_NOT_FOUND", "element not in the tree"},
    {0x405F0003u, ACFG_E_EXISTS, "ACFG_E_EXISTS", "element already exists"},
    {0x405F0005u, ACFG_E_NOMEM, "ACFG_E_NOMEM", "out of memory"},
    {0x405F0006u, ACFG_E_NO_HANDLE, "ACFG_E_NO_HANDLE",
     "command handle, command message or leading record missing"},
    {0x405F0007u, ACFG_E_BAD_MESSAGE, "ACFG_E_BAD_MESSAGE",
     "bad magic word, or a required argument missing"},
    {0x405F0008u, ACFG_E_KIND, "ACFG_E_KIND",
     "per-interface entries of the other kind already present"},
    {0x405F0009u, ACFG_E_TOO_LONG, "ACFG_E_TOO_LONG", "text longer than its buffer"},
    {0x405F0010u, ACFG_E_INVALID, "ACFG_E_INVALID", "invalid argument"},
    {0x405F0011u, ACFG_E_SEND, "ACFG_E_SEND", "the message transport refused to send"},
    {0x405F0012u, ACFG_E_NO_MSG_HANDLE, "ACFG_E_NO_MSG_HANDLE",
     "no message handle of the transport"},
    {0x405F0013u, ACFG_E_MISUSE, "ACFG_E_MISUSE", "the tree was answered or released already"},
    {0x405F0014u, ACFG_E_BUSY, "ACFG_E_BUSY",
     "another command rendering is running in this process"},
    {0x405F0015u, ACFG_E_TOO_LARGE, "ACFG_E_TOO_LARGE",
     "the answer is larger than the 64 MiB a requester accepts"},
    {0x405F0020u, ACFG_E_RSP_OPCODE, "ACFG_E_RSP_OPCODE",
     "response: not a configuration response message"},
    {0x405F0021u, ACFG_E_RSP_TRUNCATED, "ACFG_E_RSP_TRUNCATED",
     "response: message shorter than its header or chunk"},
    {0x405F0022u, ACFG_E_RSP_SIZE, "ACFG_E_RSP_SIZE",
     "response: chunk or total size out of bounds or inconsistent"},
    {0x405F0023u, ACFG_E_RSP_ORDER, "ACFG_E_RSP_ORDER",
     "response: chunk out of order, or after the last one"},
    {0x405F0024u, ACFG_E_RSP_INCOMPLETE, "ACFG_E_RSP_INCOMPLETE",
     "response: the stream ended before its last chunk"},
    {0x405F0025u, ACFG_E_RSP_MALFORMED, "ACFG_E_RSP_MALFORMED",
     "response: malformed record in the body"},
    {0x405F0026u, ACFG_E_RSP_TOO_LARGE, "ACFG_E_RSP_TOO_LARGE",
     "response: the body is larger than the requester accepts (64 MiB unless it set a limit)"},
    {0x40540001u, ACFG_E_SHELL, "ACFG_E_SHELL", "the shell command of a startup capture failed"},
    {0x40540025u, ACFG_E_NO_SAVED_CFG, "ACFG_E_NO_SAVED_CFG",
     "the saved configuration file does not exist"},
    {0x41D6001Fu, ACFG_E_PYLD_ATTACH, "ACFG_E_PYLD_ATTACH",
     "payload codec: attach without handle, data or length"},
    {0x41D60020u, ACFG_E_PYLD_NULL, "ACFG_E_PYLD_NULL", "payload codec: null argument"},
    {0x805F0000u, ACFG_E_ERRNO_UNKNOWN, "ACFG_E_ERRNO_UNKNOWN",
     "an outside service failed without a usable error number"},
};

TEST(StatusText, EveryCodeKeepsItsValueNameAndText) {
  for (const Row &row : kCodes) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.constant, row.value);
    EXPECT_STREQ(acfg_status_name(row.value), row.name);
    EXPECT_STREQ(acfg_status_str(row.value), row.text);
  }
}

TEST(StatusText, OutsideServiceErrorsAndUnknownCodes) {
  struct Case {
    uint32_t status;
    const char *text;
    const char *name;
  };
  const Case cases[] = {
      {acfg_status_from_errno(ECONNREFUSED),
       "error number 111 of an outside service (Connection refused)", "ECONNREFUSED"},
      {acfg_status_from_errno(ENOENT),
       "error number 2 of an outside service (No such file or directory)", "ENOENT"},
      // Numbers the 12 bits cannot hold are no error number at all, never another one
      // or 0, which would read as success.
      {acfg_status_from_errno(0x1000 | ENOENT),
       "an outside service failed without a usable error number", "ACFG_E_ERRNO_UNKNOWN"},
      {acfg_status_from_errno(4096), "an outside service failed without a usable error number",
       "ACFG_E_ERRNO_UNKNOWN"},
      {acfg_status_from_errno(0), "an outside service failed without a usable error number",
       "ACFG_E_ERRNO_UNKNOWN"},
      {acfg_status_from_errno(-1), "an outside service failed without a usable error number",
       "ACFG_E_ERRNO_UNKNOWN"},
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
