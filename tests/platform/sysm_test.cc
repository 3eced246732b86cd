// The system manager client stand-in: its checks of the caller's arguments and of the
// system manager's replies, and its directory table.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "platform/flood.h"
#include "platform/msg.h"
#include "platform/sysm.h"
#include "service/sysm_fixture.h"

namespace {

using acfg_test::SysmReply;
using acfg_test::SysmServer;

// Checks the client call against three kinds of peer at one SAP: none, a scripted SysmServer, and
// a bare handle that never answers. Requests go through exchange, which fixes the arguments that
// do not matter here, and failures show as -1 with errno set. The directory cases need no peer,
// but share one table in the process, so a case that changes the startup entry must restore its
// default.
constexpr uint32_t kSap = 76;

// The null and length checks pass their bad pointers straight through here. The timeout is 0
// unless a case gives one.
int exchange(void **reply, uint32_t *reply_len, const char *name = "", uint32_t timeout_ms = 0) {
  return sysm_req_resp(SYSM_OPC_RUNTIME_INFO, 1, 0, reply, reply_len, name, "", kSap, 9,
                       timeout_ms);
}

// No server runs at the SAP, so these error numbers have to come from the argument checks and not
// from an attempt to send.
TEST(SysmClient, RefusesBadArgumentsWithoutSending) {
  void *reply = nullptr;
  uint32_t length = 0;
  errno = 0;
  EXPECT_EQ(exchange(nullptr, &length), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(exchange(&reply, nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
  // SYSM_TEXT_MAX includes the terminating null, so a name of exactly that length is one too long;
  // the next test sends the longest that fits.
  const std::string long_name(SYSM_TEXT_MAX, 'n');
  EXPECT_EQ(exchange(&reply, &length, long_name.c_str()), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(SysmClient, CarriesTheTextsAndHandsOutTheReplyData) {
  SysmServer sysm(kSap, {SysmReply::answer({1, 2, 3})});
  void *reply = nullptr;
  uint32_t length = 0;
  const std::string longest_name(SYSM_TEXT_MAX - 1, 'n');
  ASSERT_EQ(exchange(&reply, &length, longest_name.c_str()), 0);
  ASSERT_EQ(length, 3u);
  EXPECT_EQ(static_cast<unsigned char *>(reply)[2], 3);
  // The reply data belongs to the caller, who releases it with free.
  std::free(reply);
  const auto got = sysm.received();
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(got->request.name), longest_name);
  EXPECT_EQ(got->request.id, 9u);
}

TEST(SysmClient, AStatusThatIsNotAPositiveIntIsAMalformedReply) {
  // INT_MAX + 1 is 2147483648, which does not fit in an int and so cannot be handed back as a
  // positive status.
  SysmServer sysm(kSap, {SysmReply::refusal(static_cast<uint32_t>(INT_MAX) + 1)});
  void *reply = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(exchange(&reply, &length), -1);
  EXPECT_EQ(errno, EBADMSG);
  EXPECT_EQ(reply, nullptr);
}

TEST(SysmClient, AnExplicitTimeoutBoundsTheWait) {
  // An open handle that nobody reads lets the request be delivered and stay unanswered; with no
  // handle there, the send itself would be refused.
  msg_handle_t *silent = msg_open(kSap);
  ASSERT_NE(silent, nullptr);
  void *reply = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(exchange(&reply, &length, "", 50), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  msg_close(silent);
}

// Messages of other senders that keep arriving while the client waits do not stretch
// the wait past its timeout.
TEST(SysmClient, TheTimeoutHoldsUnderAFloodOfOtherMessages) {
  constexpr uint32_t kTimeoutMs = 300;
  msg_handle_t *silent = msg_open(kSap);
  ASSERT_NE(silent, nullptr);
  // The flood is aimed at the client's own SAP, made from a base and this process's id. Its
  // messages are well formed, so the client has to discard them itself while the time runs on.
  const acfg_test::Flood flood(acfg_test::Flood::kSound, 8,
                               SYSM_CLIENT_SAP_BASE | static_cast<uint32_t>(getpid()),
                               MSG_PAYLOAD_MAX, 5000);
  void *reply = nullptr;
  uint32_t length = 0;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  EXPECT_EQ(exchange(&reply, &length, "", kTimeoutMs), -1);
  const long waited = acfg_test::elapsed_ms(start);
  EXPECT_EQ(errno, ETIMEDOUT);
  std::printf(
      "flood: sysm_req_resp with a timeout of %u ms under 8 senders returned after %ld ms\n",
      kTimeoutMs, waited);
  EXPECT_LT(waited, kTimeoutMs + 400) << "the wait outlived its timeout";
  msg_close(silent);
}

TEST(SysmDirectories, StartupDirectoryHasADefaultAndCanBeChanged) {
  EXPECT_STREQ(sysm_dir_get(nullptr, SYSM_DIR_STARTUP, 0), SYSM_STARTUP_DIR_DEFAULT);
  ASSERT_EQ(sysm_dir_set(SYSM_DIR_STARTUP, "/cfg/startup"), 0);
  EXPECT_STREQ(sysm_dir_get(nullptr, SYSM_DIR_STARTUP, 0), "/cfg/startup");
  // Null removes the entry, which then reads as missing with ENOENT and does not fall back to the
  // default.
  ASSERT_EQ(sysm_dir_set(SYSM_DIR_STARTUP, nullptr), 0);
  errno = 0;
  EXPECT_EQ(sysm_dir_get(nullptr, SYSM_DIR_STARTUP, 0), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // Later cases in this process expect the default again.
  ASSERT_EQ(sysm_dir_set(SYSM_DIR_STARTUP, SYSM_STARTUP_DIR_DEFAULT), 0);
}

TEST(SysmDirectories, RefusesUnknownKindsAndOverlongPaths) {
  EXPECT_EQ(sysm_dir_get(nullptr, 0, 0), nullptr);  // a kind without a directory
  // SYSM_DIR_KINDS is the bound of the table, so it is the first kind past the end.
  EXPECT_EQ(sysm_dir_get(nullptr, SYSM_DIR_KINDS, 0), nullptr);
  EXPECT_EQ(sysm_dir_set(SYSM_DIR_KINDS, "/x"), -1);
  EXPECT_EQ(errno, EINVAL);
  // The limit counts the terminating null, so this path is one character too long.
  const std::string too_long(SYSM_DIR_MAX, 'd');
  EXPECT_EQ(sysm_dir_set(SYSM_DIR_STARTUP, too_long.c_str()), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  // A refused change leaves the earlier entry in place.
  EXPECT_STREQ(sysm_dir_get(nullptr, SYSM_DIR_STARTUP, 0), SYSM_STARTUP_DIR_DEFAULT);
}

}  // namespace
