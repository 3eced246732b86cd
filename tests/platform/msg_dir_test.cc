// Where the transport's handles live: the choice of domain, the directory's lock and its
// bound, and handles opened and closed by many processes at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/flood.h"
#include "platform/msg.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_.empty())
      unsetenv(name_);
    else
      setenv(name_, old_.c_str(), 1);
  }

 private:
  const char *name_;
  std::string old_;
};

std::string current_dir() {
  msg_location where;
  EXPECT_EQ(msg_location_get(&where), 0);
  return where.dir;
}

// An invalid ACFG_MSG_DOMAIN is refused by name, never taken for the default domain.
TEST(MsgDomain, AnInvalidDomainInTheEnvironmentIsRefusedByName) {
  const std::string long_name(300, 'x');
  const struct Case {
    std::string value;
    const char *shown;  // how the failure text quotes it
  } cases[] = {
      {"lab/1", "\"lab/1\""},
      {long_name, "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (300 bytes)"},
      {".", "\".\""},
      {"..", "\"..\""},
  };
  for (const Case &c : cases) {
    const ScopedEnv env("ACFG_MSG_DOMAIN", c.value.c_str());
    msg_location where;
    errno = 0;
    EXPECT_EQ(msg_location_get(&where), -1) << c.shown;
    EXPECT_EQ(errno, EINVAL) << c.shown;
    sockaddr_un addr;
    EXPECT_EQ(msg_socket_address(MSG_NODE_LOCAL, 42, &addr), 0u) << c.shown;
    errno = 0;
    EXPECT_EQ(msg_open(4200), nullptr) << c.shown;
    EXPECT_EQ(errno, EINVAL) << c.shown;
    const std::string why = msg_open_failure();
    EXPECT_NE(why.find(std::string("ACFG_MSG_DOMAIN ") + c.shown + " is not a transport domain"),
              std::string::npos)
        << why;
  }
  // Empty, as unset: the default domain.
  const ScopedEnv empty("ACFG_MSG_DOMAIN", "");
  msg_location where;
  ASSERT_EQ(msg_location_get(&where), 0);
  EXPECT_STREQ(where.domain, "acfg");
}

// A process of the same user that holds the directory's lock, stopped or stuck, makes an
// open fail after the bound, naming the directory and the holder; a close waits no longer,
// and a send, which makes a new route, not at all.
TEST(MsgDirLock, AHolderThatNeverLetsGoCostsAnOpenTheBoundAndASendNothing) {
  msg_handle_t *a = msg_open(4210);
  ASSERT_NE(a, nullptr) << msg_open_failure();
  // A socket of another process's kind: sending to it makes a new route.
  const int receiver = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr;
  const socklen_t length = msg_socket_address(MSG_NODE_LOCAL, 4211, &addr);
  ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr *>(&addr), length), 0);

  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  const std::string dir = current_dir();
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    if (write(locked[1], &ok, 1) != 1) _exit(1);
    sleep(30);  // until killed
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(locked[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  errno = 0;
  EXPECT_EQ(msg_open(4212), nullptr);
  const long open_ms = acfg_test::elapsed_ms(start);
  EXPECT_EQ(errno, ETIMEDOUT);
  const std::string why = msg_open_failure();
  EXPECT_NE(
      why.find("the transport directory " + dir + " stayed locked for " +
               std::to_string(MSG_LOCK_TIMEOUT_MS) + " ms by process " + std::to_string(holder)),
      std::string::npos)
      << why;
  std::printf("lock: an open waited %ld ms for a lock held for ever, then failed\n", open_ms);
  EXPECT_GE(open_ms, MSG_LOCK_TIMEOUT_MS - 1) << "gave up before the bound";
  EXPECT_LT(open_ms, 10 * MSG_LOCK_TIMEOUT_MS) << "waited on past the bound";

  clock_gettime(CLOCK_MONOTONIC, &start);
  const char byte = 1;
  EXPECT_EQ(msg_send(a, MSG_NODE_LOCAL, 4211, 1, &byte, 1, nullptr, nullptr, nullptr), 0)
      << msg_errno_get(a);
  EXPECT_LT(acfg_test::elapsed_ms(start), MSG_LOCK_TIMEOUT_MS) << "a send waited for the lock";
  clock_gettime(CLOCK_MONOTONIC, &start);
  msg_close(a);
  EXPECT_LT(acfg_test::elapsed_ms(start), 10 * MSG_LOCK_TIMEOUT_MS) << "a close waited on";

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(locked[0]);
  close(locked[1]);
  close(receiver);
  unlink(addr.sun_path);
}

// Counts kept by the processes of the race below, in memory they share.
struct RaceCounts {
  std::atomic<int> failed_opens;
  std::atomic<int> holders_of_shared;
  std::atomic<int> shared_held_twice;
  char first_failure[256];
  std::atomic_flag failure_noted;
};

// Processes that each open and close a SAP of their own as fast as they can empty the
// domain's directory again and again, so that the closes would remove it under the ones
// opening; all of them also contend for one shared SAP, which must never have two holders.
TEST(MsgDirRace, OpeningWhileOthersCloseTheLastHandleNeverFails) {
  // Under memcheck, which runs each process some fifty times slower, fewer processes and
  // rounds still take every path; at full strength its holders of the lock, descheduled
  // among dozens of such processes, would outlast the lock's bound.
  const int processes = RUNNING_ON_VALGRIND ? 4 : 8;
  const int rounds = RUNNING_ON_VALGRIND ? 200 : 2500;
  constexpr uint32_t kSharedSap = 4299;
  void *shared =
      mmap(nullptr, sizeof(RaceCounts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto *counts = new (shared) RaceCounts{};
  const std::string domain = std::string(std::getenv("ACFG_MSG_DOMAIN")) + "-race";

  auto note_failure = [counts](uint32_t sap) {
    counts->failed_opens.fetch_add(1);
    if (!counts->failure_noted.test_and_set())
      std::snprintf(counts->first_failure, sizeof counts->first_failure, "SAP %u: %s (%s)", sap,
                    std::strerror(errno), msg_open_failure());
  };
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      if (msg_domain_set(domain.c_str()) != 0) _exit(1);
      const uint32_t own = 4220 + static_cast<uint32_t>(p);
      for (int round = 0; round < rounds; ++round) {
        msg_handle_t *h = msg_open(own);
        if (h == nullptr) note_failure(own);
        msg_close(h);
        if (round % 8 != 0) continue;
        msg_handle_t *s = msg_open(kSharedSap);
        if (s == nullptr) {
          if (errno != EADDRINUSE) note_failure(kSharedSap);
          continue;
        }
        if (counts->holders_of_shared.fetch_add(1) != 0) counts->shared_held_twice.fetch_add(1);
        usleep(200);  // held for a while, so that a second holder shows
        counts->holders_of_shared.fetch_sub(1);
        msg_close(s);
      }
      _exit(0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::printf(
      "race: %d processes of %d rounds, %d opens failed, the shared SAP held twice %d "
      "times\n",
      processes, rounds, counts->failed_opens.load(), counts->shared_held_twice.load());
  EXPECT_EQ(counts->failed_opens.load(), 0) << counts->first_failure;
  EXPECT_EQ(counts->shared_held_twice.load(), 0);
  std::string dir = current_dir();
  dir.replace(dir.rfind('/') + 1, std::string::npos, domain);
  struct stat st;
  EXPECT_NE(lstat(dir.c_str(), &st), 0) << "the last close leaves the directory behind: " << dir;
  munmap(shared, sizeof(RaceCounts));
}

}  // namespace
