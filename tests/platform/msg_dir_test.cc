// Where the transport's handles live: the choice of domain.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

}  // namespace
