// Another local user against a service: it can neither take the service's SAP first, nor
// ask for and read its configuration, nor make it send its answer to a third SAP. The
// hostile user is a child process that drops to an unprivileged uid and works with raw
// socket calls, as a program of its own would; it needs the tests to run as root.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "acfg/request.h"
#include "acfg/respond.h"
#include "platform/msg.h"
#include "reliability/forked_service.h"

namespace acfg_test {
namespace {

constexpr uint32_t kServiceSap = 4300;
constexpr uint32_t kVictimSap = 4301;
constexpr uint32_t kHonestSap = 4302;
constexpr uint32_t kFreeSap = 4303;
constexpr uid_t kStranger = 65534;

// Runs what in a child process as user kStranger and returns what it returned (an error
// number, 0 for success), or -1 when the child could not become that user.
int as_stranger(const std::function<int()> &what) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kStranger) != 0 || setuid(kStranger) != 0) _exit(255);
    _exit(what() & 0x7f);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// The socket address of sap in the calling user's domain.
struct Address {
  explicit Address(uint32_t sap) : length(msg_socket_address(MSG_NODE_LOCAL, sap, &addr)) {}
  const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&addr); }
  sockaddr_un addr;
  socklen_t length;
};

// A datagram of the transport's format, claiming to come from sap.
std::string datagram(uint32_t sender_sap, uint32_t opcode, const void *payload, uint32_t size) {
  const uint32_t header[5] = {MSG_WIRE_MAGIC, opcode, MSG_NODE_LOCAL, sender_sap, size};
  std::string bytes(reinterpret_cast<const char *>(header), sizeof header);
  bytes.append(static_cast<const char *>(payload), size);
  return bytes;
}

// Sends bytes to an address from a socket of the caller's own, bound at from_path when
// given: 0 when the kernel took them.
int send_raw(const Address &to, const std::string &bytes, const std::string &from_path = "") {
  const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  if (!from_path.empty()) {
    sockaddr_un from{};
    from.sun_family = AF_UNIX;
    std::strncpy(from.sun_path, from_path.c_str(), sizeof from.sun_path - 1);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0) return errno;
  }
  const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), 0, to.get(), to.length);
  const int e = sent < 0 ? errno : 0;
  close(fd);
  return e;
}

class CrossUserTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to become another user";
    ASSERT_EQ(msg_location_get(&where_), 0);
  }

  // The service handles an honest request next: whatever the stranger sent before it
  // never reached the generator.
  void expect_next_is_honest(ForkedService &service) {
    Requester honest(kHonestSap);
    const Order order{7, 100};
    ASSERT_EQ(honest.request(kServiceSap, order), 0);
    expect_answer(honest.collect(30000), order);
    const std::optional<Report> r = service.next_report();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->responded, 1) << "the service handled the stranger's message first";
  }

  msg_location where_{};
};

TEST_F(CrossUserTest, TheDomainDirectoryIsTheUsersOwn) {
  ForkedService service(kServiceSap);
  struct stat st;
  ASSERT_EQ(lstat(where_.dir, &st), 0) << where_.dir;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CrossUserTest, AStrangerCannotTakeTheServicesSapFirst) {
  // Before the service starts, the stranger tries to bind the socket name it will use.
  const Address service_addr(kServiceSap);
  EXPECT_EQ(as_stranger([&service_addr] {
              const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
              return bind(fd, service_addr.get(), service_addr.length) == 0 ? 0 : errno;
            }),
            EACCES);
  // Through the transport itself it gets a SAP of its own domain directory only.
  EXPECT_EQ(as_stranger([this] {
              msg_handle_t *h = msg_open(kServiceSap);
              msg_location theirs;
              if (h == nullptr || msg_location_get(&theirs) != 0) return 1;
              msg_close(h);
              return std::strcmp(theirs.dir, where_.dir) == 0 ? 2 : 0;
            }),
            0);
  ForkedService service(kServiceSap);
  expect_next_is_honest(service);
}

TEST_F(CrossUserTest, AStrangerCannotAskForTheConfiguration) {
  ForkedService service(kServiceSap);
  acfg_req_payload request{};
  request.reply_sap = kFreeSap;
  request.cfg_type = 1;
  request.display_type = 100;
  const Address service_addr(kServiceSap);
  EXPECT_EQ(as_stranger([&] {
              return send_raw(service_addr,
                              datagram(kFreeSap, ACFG_OPC_REQUEST, &request, sizeof request));
            }),
            EACCES);
  expect_next_is_honest(service);
}

// Even with the directory opened to everyone by mistake, the service drops what another
// user sends: a request whose answer would go to a root requester's SAP never reaches
// the generator, and the victim receives nothing.
TEST_F(CrossUserTest, AStrangerCannotRedirectAnAnswerEvenThroughAnOpenedDirectory) {
  ForkedService service(kServiceSap);
  Requester victim(kVictimSap);
  const Address service_addr(kServiceSap);
  std::string base(where_.dir);
  base.resize(base.rfind('/'));
  ASSERT_EQ(chmod(base.c_str(), 0711), 0);
  ASSERT_EQ(chmod(where_.dir, 0777), 0);
  ASSERT_EQ(chmod(service_addr.addr.sun_path, 0777), 0);
  acfg_req_payload request{};
  request.reply_sap = kVictimSap;
  request.cfg_type = 1;
  request.display_type = 3 * ACFG_RSP_CHUNK_MAX;
  // The stranger sends from a socket it binds in the opened directory under a name that
  // passes for a sending socket of the SAP it claims, the victim's or another: only the
  // kernel's record of the sender's user gives it away.
  for (const uint32_t claimed : {kVictimSap, kFreeSap}) {
    const std::string from = std::string(where_.dir) + "/" + std::to_string(claimed) + ".99";
    EXPECT_EQ(as_stranger([&, claimed] {
                return send_raw(service_addr,
                                datagram(claimed, ACFG_OPC_REQUEST, &request, sizeof request),
                                from);
              }),
              0)
        << "the opened directory let the datagram through to the kernel";
    unlink(from.c_str());
  }
  ASSERT_EQ(chmod(where_.dir, 0700), 0);
  ASSERT_EQ(chmod(base.c_str(), 0700), 0);
  expect_next_is_honest(service);
  const Collected stolen = victim.collect(200);
  EXPECT_EQ(stolen.chunks, 0u);
}

}  // namespace
}  // namespace acfg_test
