// Another local user against a service: it can neither take the service's SAP first, nor
// ask for and read its configuration, nor make it send its answer to a third SAP. The
// hostile user is a child process that drops to an unprivileged uid and works with raw
// socket calls, as a program of its own would; it needs the tests to run as root.
#include <gtest/gtest.h>

#include <fcntl.h>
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
#include <vector>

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

// What a child process that ran as another user returned (an error number, 0 for
// success; -1 when it could not become that user), and the text it left.
struct Outcome {
  int code;
  std::string text;
};

// Who a child process becomes: its real and effective user (a setuid program's differ),
// and its groups besides its own.
struct Identity {
  uid_t real;
  uid_t effective;
  std::vector<gid_t> groups;
};

// Runs what in a child process as who, its group that of its real user, and returns what
// it returned and the text it put in its argument.
Outcome run_as(const Identity &who, const std::function<int(std::string &)> &what) {
  int text_pipe[2];
  if (pipe(text_pipe) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(text_pipe[0]);
    if (setgroups(who.groups.size(), who.groups.data()) != 0 || setgid(who.real) != 0 ||
        setresuid(who.real, who.effective, who.effective) != 0)
      _exit(255);
    std::string text;
    const int code = what(text) & 0x7f;
    if (write(text_pipe[1], text.data(), text.size()) < 0) _exit(255);
    _exit(code);
  }
  close(text_pipe[1]);
  Outcome outcome{-1, ""};
  char buffer[512];
  for (ssize_t n; (n = read(text_pipe[0], buffer, sizeof buffer)) > 0;)
    outcome.text.append(buffer, static_cast<size_t>(n));
  close(text_pipe[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
      WEXITSTATUS(status) != 255)
    outcome.code = WEXITSTATUS(status);
  return outcome;
}

// The same as user uid alone, with no supplementary group.
Outcome as_user(uid_t uid, const std::function<int(std::string &)> &what) {
  return run_as({uid, uid, {}}, what);
}

// The same as user kStranger, for what leaves no text.
int as_stranger(const std::function<int()> &what) {
  return as_user(kStranger, [&what](std::string &) { return what(); }).code;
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

// For a user without a runtime directory, another user can make the shared fallback
// /tmp/acfg-<uid> first, as a directory, a symbolic link or a file. The user's handles are
// refused with a text that names the squatter and the way out, and that way out, a
// runtime directory of the user's own, works.
TEST_F(CrossUserTest, ASquatOfTheSharedFallbackIsNamedWithTheWayOut) {
  constexpr uid_t kVictim = 64998;  // no user of the system: a uid of this test alone
  const std::string squat = "/tmp/acfg-" + std::to_string(kVictim);
  const std::string runtime = "/tmp/acfg-test-runtime-" + std::to_string(getpid());
  const struct Case {
    const char *what;
    std::function<void()> plant;
    int error;
    const char *text;
  } cases[] = {
      {"a directory", [&] { ASSERT_EQ(mkdir(squat.c_str(), 0755), 0); }, EACCES,
       " belongs to uid 65534 (nobody), not to uid 64998"},
      {"a symbolic link", [&] { ASSERT_EQ(symlink("/tmp", squat.c_str()), 0); }, ENOTDIR,
       " is a symbolic link of uid 65534 (nobody)"},
      {"a file", [&] { close(open(squat.c_str(), O_CREAT | O_WRONLY, 0644)); }, ENOTDIR,
       " is not a directory but a file of uid 65534 (nobody)"},
  };
  auto open_as_victim = [](std::string &why) {
    msg_handle_t *h = msg_open(kFreeSap);
    const int error = h == nullptr ? errno : 0;
    why = msg_open_failure();
    msg_close(h);
    msg_domain_tidy();
    return error;
  };
  const char *runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept_runtime = runtime_dir != nullptr ? runtime_dir : "";
  unsetenv("XDG_RUNTIME_DIR");
  for (const Case &c : cases) {
    c.plant();
    ASSERT_EQ(lchown(squat.c_str(), kStranger, kStranger), 0) << c.what;
    const Outcome refused = as_user(kVictim, open_as_victim);
    EXPECT_EQ(refused.code, c.error) << c.what;
    EXPECT_EQ(refused.text, "the transport directory " + squat + c.text +
                                "; another user made it first: set XDG_RUNTIME_DIR to a "
                                "private directory of your own, or have root remove it")
        << c.what;
    // The way out.
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(chown(runtime.c_str(), kVictim, kVictim), 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const Outcome elsewhere = as_user(kVictim, open_as_victim);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(elsewhere.code, 0) << c.what << ": " << elsewhere.text;
    ASSERT_EQ(std::system(("rm -rf '" + squat + "' '" + runtime + "'").c_str()), 0);
  }
  if (!kept_runtime.empty()) setenv("XDG_RUNTIME_DIR", kept_runtime.c_str(), 1);
}

// A setuid-root client (real user 65534, effective root) is root to the transport: its
// handle lives among root's, and root's service takes its request and answers it whole.
TEST_F(CrossUserTest, ASetuidRootClientIsAnsweredAsRoot) {
  ForkedService service(kServiceSap);
  const Order order{9, 3 * ACFG_RSP_CHUNK_MAX};
  const Outcome asked = run_as({kStranger, 0, {}}, [&order](std::string &why) {
    Requester client(kHonestSap);
    if (client.handle() == nullptr) {
      why = msg_open_failure();
      return 1;
    }
    if (client.request(kServiceSap, order) != 0) return 2;
    expect_answer(client.collect(30000), order);
    return testing::Test::HasFailure() ? 3 : 0;
  });
  EXPECT_EQ(asked.code, 0) << asked.text;
  const std::optional<Report> r = service.next_report();
  ASSERT_TRUE(r.has_value()) << "the service never saw the request";
  EXPECT_EQ(r->responded, 1);
}

}  // namespace
}  // namespace acfg_test
