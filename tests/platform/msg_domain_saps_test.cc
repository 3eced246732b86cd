// msg_domain_saps_get(): the SAPs that live handles hold in the current domain, and none of
// the other files a domain's directory may hold.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/msg.h"

namespace {

// Each test in a domain of its own, so that it sees only its own handles.
class MsgDomainSaps : public testing::Test {
 protected:
  void SetUp() override {
    const std::string domain = std::string(std::getenv("ACFG_MSG_DOMAIN")) + "-" +
                               testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(msg_domain_set(domain.c_str()), 0);
    ASSERT_EQ(msg_location_get(&where_), 0);
  }
  // What the test made goes, and with it the domain's directory.
  void TearDown() override {
    for (msg_handle_t *h : handles_) msg_close(h);
    for (int fd : sockets_) close(fd);
    for (const std::string &name : made_) unlink((std::string(where_.dir) + "/" + name).c_str());
    msg_domain_tidy();
  }

  void open_handle(uint32_t sap) {
    handles_.push_back(msg_open(sap));
    ASSERT_NE(handles_.back(), nullptr) << msg_open_failure();
  }

  // A live socket at a name that msg_open() never gives a SAP's socket.
  void bind_socket(const std::string &name) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = std::string(where_.dir) + "/" + name;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0) << path;
    sockets_.push_back(fd);
    made_.push_back(name);
  }

  static std::vector<uint32_t> bound(uint32_t room) {
    std::vector<uint32_t> saps(room, 0);
    const int count = msg_domain_saps_get(saps.data(), room);
    EXPECT_GE(count, 0);
    saps.resize(std::min<std::size_t>(saps.size(), static_cast<std::size_t>(count)));
    return saps;
  }

  msg_location where_{};
  std::vector<msg_handle_t *> handles_;
  std::vector<int> sockets_;
  std::vector<std::string> made_;  // files the test put in the directory
};

TEST_F(MsgDomainSaps, ListsTheLiveHandlesInAscendingOrder) {
  EXPECT_EQ(msg_domain_saps_get(nullptr, 0), 0) << "a domain not made yet holds none";
  for (uint32_t sap : {300u, 5u, 4000000000u, 70u}) open_handle(sap);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(msg_open(9) != nullptr ? 0 : 1);  // ends without closing it
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  bind_socket("12.3");  // a handle's sending socket
  bind_socket("007");
  std::ofstream(std::string(where_.dir) + "/44") << "not a socket";
  made_.push_back("44");

  EXPECT_EQ(bound(8), std::vector<uint32_t>({5, 70, 300, 4000000000u}));
  EXPECT_EQ(msg_domain_saps_get(nullptr, 0), 4);
  uint32_t two[2] = {};
  EXPECT_EQ(msg_domain_saps_get(two, 2), 4) << "more are bound than room holds";
  EXPECT_LT(two[0], two[1]);
  errno = 0;
  EXPECT_EQ(msg_domain_saps_get(nullptr, 4), -1);
  EXPECT_EQ(errno, EINVAL);

  msg_close(handles_[0]);
  handles_.erase(handles_.begin());
  EXPECT_EQ(bound(8), std::vector<uint32_t>({5, 70, 4000000000u}));
}

}  // namespace
