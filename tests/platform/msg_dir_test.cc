// Where the transport's handles live: the choice of domain, the directory's lock and its
// bound.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/flood.h"
#include "platform/msg.h"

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

}  // namespace
