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

// A child process that runs what as who, its group that of its real user and without a
// runtime directory; finish() returns what it returned and the text it put in its
// argument.
class ChildAs {
 public:
  ChildAs(const Identity &who, const std::function<int(std::string &)> &what) {
    if (pipe(text_pipe_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) {
      close(text_pipe_[1]);
      return;
    }
    close(text_pipe_[0]);
    unsetenv("XDG_RUNTIME_DIR");  // root's, if any, is not the child's
    if (setgroups(who.groups.size(), who.groups.data()) != 0 || setgid(who.real) != 0 ||
        setresuid(who.real, who.effective, who.effective) != 0)
      _exit(255);
    std::string text;
    const int code = what(text) & 0x7f;
    if (write(text_pipe_[1], text.data(), text.size()) < 0) _exit(255);
    _exit(code);
  }
  ChildAs(const ChildAs &) = delete;
  ChildAs &operator=(const ChildAs &) = delete;

  Outcome finish() {
    Outcome outcome{-1, ""};
    char buffer[512];
    for (ssize_t n; (n = read(text_pipe_[0], buffer, sizeof buffer)) > 0;)
      outcome.text.append(buffer, static_cast<size_t>(n));
    close(text_pipe_[0]);
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) &&
        WEXITSTATUS(status) != 255)
      outcome.code = WEXITSTATUS(status);
    return outcome;
  }

 private:
  int text_pipe_[2] = {-1, -1};
  pid_t pid_ = -1;
};

Outcome run_as(const Identity &who, const std::function<int(std::string &)> &what) {
  return ChildAs(who, what).finish();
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

  // The service handles an honest request next: whatever another user sent before it
  // never reached the generator.
  void expect_next_is_honest(ForkedService &service) {
    Requester honest(kHonestSap);
    const Order order{7, 100};
    ASSERT_EQ(honest.request(kServiceSap, order), 0);
    expect_answer(honest.collect(30000), order);
    const std::optional<Report> r = service.next_report();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->responded, 1) << "the service handled the other user's message first";
    EXPECT_EQ(r->respond_status, ACFG_OK) << "the service answered the other user's message first";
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
  // Before the service starts, the stranger tries to make the domain's directory and to
  // bind the socket name the service will use. Root's base lets it through (mode 0711),
  // but not in.
  const Address service_addr(kServiceSap);
  EXPECT_EQ(as_stranger([this] { return mkdir(where_.dir, 0777) == 0 ? 0 : errno; }), EACCES);
  EXPECT_NE(as_stranger([&service_addr] {
              const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
              return bind(fd, service_addr.get(), service_addr.length) == 0 ? 0 : errno;
            }),
            0);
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
  auto open_as_victim = [](std::string &why, const char *runtime_dir) {
    if (runtime_dir != nullptr) setenv("XDG_RUNTIME_DIR", runtime_dir, 1);
    msg_handle_t *h = msg_open(kFreeSap);
    const int error = h == nullptr ? errno : 0;
    why = msg_open_failure();
    msg_close(h);
    msg_domain_tidy();
    return error;
  };
  for (const Case &c : cases) {
    c.plant();
    ASSERT_EQ(lchown(squat.c_str(), kStranger, kStranger), 0) << c.what;
    const Outcome refused =
        as_user(kVictim, [&](std::string &why) { return open_as_victim(why, nullptr); });
    EXPECT_EQ(refused.code, c.error) << c.what;
    EXPECT_EQ(refused.text, "the transport directory " + squat + c.text +
                                "; another user made it first: set XDG_RUNTIME_DIR to a "
                                "private directory of your own, or have root remove it")
        << c.what;
    // The way out.
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(chown(runtime.c_str(), kVictim, kVictim), 0);
    const Outcome elsewhere =
        as_user(kVictim, [&](std::string &why) { return open_as_victim(why, runtime.c_str()); });
    EXPECT_EQ(elsewhere.code, 0) << c.what << ": " << elsewhere.text;
    ASSERT_EQ(std::system(("rm -rf '" + squat + "' '" + runtime + "'").c_str()), 0);
  }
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

// Members of the operators' group may ask the services of root, and do nothing else
// there. The group is one the system has, named for the transport of this process and
// of the services it forks through ACFG_OPERATORS_GROUP; the operator is a uid of these
// tests alone, a member by its supplementary groups, its domains in /tmp/acfg-<uid>
// (which stays, as a user's does: test processes running side by side use it at once).
class OperatorTest : public CrossUserTest {
 protected:
  static constexpr uid_t kOperator = 64997;
  static constexpr uint32_t kOperatorSap = 4310;

  void SetUp() override {
    CrossUserTest::SetUp();
    if (IsSkipped()) return;
    setgrent();
    for (const group *g; (g = getgrent()) != nullptr;)
      if (g->gr_gid != 0 && g->gr_gid != kStranger) {
        group_ = g->gr_name;
        gid_ = g->gr_gid;
        break;
      }
    endgrent();
    if (group_.empty()) GTEST_SKIP() << "no group to make the operators' group of";
    setenv("ACFG_OPERATORS_GROUP", group_.c_str(), 1);
  }
  void TearDown() override { unsetenv("ACFG_OPERATORS_GROUP"); }

  Outcome as_operator(const std::function<int(std::string &)> &what) {
    return run_as({kOperator, kOperator, {gid_}}, what);
  }

  // The whole path of the socket of sap in root's domain directory.
  std::string in_roots(uint32_t sap) const {
    return std::string(where_.dir) + "/" + std::to_string(sap);
  }

  std::string group_;
  gid_t gid_ = 0;
};

// An operator's request reaches a service of root over the real transport, and the
// answer of three chunks comes back whole, though the service's handle lives among
// root's and the operator's in a directory of the operator's own.
TEST_F(OperatorTest, AnOperatorAsksAServiceOfRootAndGetsTheWholeAnswer) {
  ForkedService service(kServiceSap);
  struct stat st;
  ASSERT_EQ(lstat(where_.dir, &st), 0);
  EXPECT_EQ(st.st_gid, gid_);
  EXPECT_EQ(st.st_mode & 0777, 0750u) << "the group may read it, and no one else";
  ASSERT_EQ(lstat(in_roots(kServiceSap).c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, gid_);
  EXPECT_EQ(st.st_mode & 0777, 0660u) << "the service's socket is open to the group";
  const Order order{11, 3 * ACFG_RSP_CHUNK_MAX};
  const Outcome asked = as_operator([&order](std::string &why) {
    Requester op(kOperatorSap);
    if (op.handle() == nullptr) {
      why = msg_open_failure();
      return 1;
    }
    if (op.request(kServiceSap, order) != 0) {
      why = msg_send_failure();
      return 2;
    }
    expect_answer(op.collect(30000), order);
    return testing::Test::HasFailure() ? 3 : 0;
  });
  EXPECT_EQ(asked.code, 0) << asked.text;
  const std::optional<Report> r = service.next_report();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->responded, 1);
  EXPECT_EQ(r->respond_status, ACFG_OK);
}

// In root's domain an operator may reach and list the sockets opened to it, and nothing
// more: it can neither bind a SAP nor lock or write in the directory, nor reach a handle
// of root that takes nothing from operators.
TEST_F(OperatorTest, AnOperatorNeverBindsInRootsDomainNorReachesItsOtherHandles) {
  ForkedService service(kServiceSap);
  Requester requester(kVictimSap);  // root's, taking nothing from operators
  const std::string dir = where_.dir;
  const Address free_sap(kFreeSap), victim(kVictimSap);
  const struct Case {
    const char *what;
    std::function<int()> attempt;  // an error number, 0 when it worked
    int error;
  } cases[] = {
      {"bind a SAP",
       [&] {
         const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
         return bind(fd, free_sap.get(), free_sap.length) == 0 ? 0 : errno;
       },
       EACCES},
      {"lock the directory",
       [&] { return open((dir + "/.lock").c_str(), O_RDONLY) >= 0 ? 0 : errno; }, EACCES},
      {"make a file there",
       [&] { return open(free_sap.addr.sun_path, O_CREAT | O_WRONLY, 0600) >= 0 ? 0 : errno; },
       EACCES},
      {"send to a handle that takes nothing from operators",
       [&] {
         const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
         return sendto(fd, "x", 1, 0, victim.get(), victim.length) == 1 ? 0 : errno;
       },
       EACCES},
  };
  for (const Case &c : cases)
    EXPECT_EQ(as_operator([&c](std::string &) { return c.attempt(); }).code, c.error) << c.what;
  // Through the transport, the operator's handle of the service's SAP is its own.
  const Outcome own = as_operator([this](std::string &why) {
    msg_handle_t *h = msg_open(kServiceSap);
    msg_location theirs;
    why = msg_open_failure();
    if (h == nullptr || msg_location_get(&theirs) != 0) return 1;
    msg_close(h);
    return std::strcmp(theirs.dir, where_.dir) == 0 ? 2 : 0;
  });
  EXPECT_EQ(own.code, 0) << own.text;
  // Of root's SAPs, the operator's listing holds the one it may ask, not root's requester.
  const Outcome listed = as_operator([](std::string &why) {
    uint32_t saps[8];
    const int count = msg_domain_saps_get(saps, 8);
    for (int i = 0; i < count && i < 8; ++i) why += std::to_string(saps[i]) + " ";
    return count;
  });
  EXPECT_EQ(listed.code, 1) << listed.text;
  EXPECT_EQ(listed.text, std::to_string(kServiceSap) + " ");
  expect_next_is_honest(service);
}

// What an operator sends a service of root besides a request for its own answer never
// reaches the generator: another opcode, a request whose answer would go to another SAP,
// a request from a SAP that root holds.
TEST_F(OperatorTest, AnOperatorCanOnlyAskForItsOwnAnswer) {
  ForkedService service(kServiceSap);
  Requester victim(kVictimSap);
  const struct Case {
    const char *what;
    uint32_t own_sap, opcode, reply_sap;
  } cases[] = {
      {"a message of the service's own business", kOperatorSap, kOpcServiceOwn, kOperatorSap},
      {"a request for an answer to root's requester", kOperatorSap, ACFG_OPC_REQUEST, kVictimSap},
      {"a request from a SAP that root holds", kVictimSap, ACFG_OPC_REQUEST, kVictimSap},
  };
  for (const Case &c : cases) {
    const Outcome sent = as_operator([&c](std::string &why) {
      msg_handle_t *h = msg_open(c.own_sap);
      acfg_req_payload request{};
      request.reply_sap = c.reply_sap;
      request.cfg_type = 1;
      request.display_type = 100;
      const int rc = msg_send(h, MSG_NODE_LOCAL, kServiceSap, c.opcode, &request, sizeof request,
                              nullptr, nullptr, nullptr);
      const int error = rc == 0 ? 0 : msg_errno_get(h);
      why = msg_send_failure();
      msg_close(h);
      return error;
    });
    EXPECT_EQ(sent.code, 0) << c.what << ": the kernel took it (" << sent.text << ")";
  }
  expect_next_is_honest(service);
  EXPECT_EQ(victim.collect(200).chunks, 0u);
}

// Even with root's directory and the service's socket opened to everyone by mistake, a
// user outside the group is no operator: its request, sound in every other way, never
// reaches the generator.
TEST_F(OperatorTest, AUserOutsideTheGroupIsNoOperatorEvenThroughAnOpenedDirectory) {
  ForkedService service(kServiceSap);
  ASSERT_EQ(chmod(where_.dir, 0711), 0);
  ASSERT_EQ(chmod(in_roots(kServiceSap).c_str(), 0666), 0);
  const Outcome sent = as_user(kStranger, [](std::string &why) {
    Requester stranger(kOperatorSap);
    const int rc = stranger.request(kServiceSap, Order{13, 100});
    why = msg_send_failure();
    return rc == 0 ? 0 : msg_errno_get(stranger.handle());
  });
  ASSERT_EQ(chmod(where_.dir, 0750), 0);
  EXPECT_EQ(sent.code, 0) << "the kernel took it: " << sent.text;
  expect_next_is_honest(service);
}

// The operator owns the directory where its socket lies, and may put a link to a socket
// of root's there after asking. The service never follows it: the answer goes nowhere,
// and root's requester at the link's end receives nothing.
TEST_F(OperatorTest, ALinkInPlaceOfTheOperatorsSocketNeverRedirectsTheAnswer) {
  ForkedService service(kServiceSap);
  Requester victim(kVictimSap);
  const std::string victim_path = in_roots(kVictimSap);
  const Address service_addr(kServiceSap);
  // The operator waits for its answer, as a requester does, until the service is done.
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  ChildAs op({kOperator, kOperator, {gid_}}, [&](std::string &why) {
    close(done[1]);
    msg_location own;
    if (msg_location_get(&own) != 0) return 1;
    const std::string base = std::string(own.dir).substr(0, std::string(own.dir).rfind('/'));
    mkdir(base.c_str(), 0700);
    mkdir(own.dir, 0700);
    const std::string link = std::string(own.dir) + "/" + std::to_string(kOperatorSap);
    if (symlink(victim_path.c_str(), link.c_str()) != 0) return 2;
    // A sending socket of the operator's SAP asks for the answer there.
    sockaddr_un from{};
    from.sun_family = AF_UNIX;
    std::snprintf(from.sun_path, sizeof from.sun_path, "%s.7", link.c_str());
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    if (bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) return 3;
    acfg_req_payload request{};
    request.reply_sap = kOperatorSap;
    request.cfg_type = 1;
    request.display_type = 3 * ACFG_RSP_CHUNK_MAX;
    const uint32_t header[5] = {MSG_WIRE_MAGIC, ACFG_OPC_REQUEST, MSG_NODE_LOCAL, kOperatorSap,
                                sizeof request};
    std::string bytes(reinterpret_cast<const char *>(header), sizeof header);
    bytes.append(reinterpret_cast<const char *>(&request), sizeof request);
    const ssize_t n =
        sendto(fd, bytes.data(), bytes.size(), 0, service_addr.get(), service_addr.length);
    why = std::strerror(errno);
    char byte;
    while (read(done[0], &byte, 1) < 0 && errno == EINTR) {
    }
    unlink(link.c_str());
    unlink(from.sun_path);
    rmdir(own.dir);
    return n == static_cast<ssize_t>(bytes.size()) ? 0 : 4;
  });
  close(done[0]);
  const std::optional<Report> r = service.next_report();
  close(done[1]);
  const Outcome sent = op.finish();
  ASSERT_EQ(sent.code, 0) << sent.text;
  ASSERT_TRUE(r.has_value()) << "the service never took the operator's request";
  EXPECT_EQ(r->responded, 1);
  EXPECT_EQ(r->respond_status, acfg_status_from_errno(ECONNREFUSED));
  EXPECT_EQ(victim.collect(200).chunks, 0u) << "the answer followed the operator's link";
}

// A user who may not ask root's services is told so, naming the group, instead of being
// left to time out; so is an operator that asks a handle of root that takes nothing from
// operators.
TEST_F(OperatorTest, WhoMayNotAskIsToldWhy) {
  ForkedService service(kServiceSap);
  Requester victim(kVictimSap);
  const std::string domain =
      std::string("domain ") + (std::strrchr(where_.dir, '/') + 1) + " (" + where_.dir;
  const std::string may_not = " may not ask the services of root in " + domain + "): ";
  const struct Case {
    const char *what;
    Identity who;
    uint32_t sap;
    const char *group;      // the asker's setting; null: the service's
    gid_t directory_group;  // root's directory's for the case; 0: as the service made it
    std::string text;
  } cases[] = {
      {"a user outside the group",
       {kStranger, kStranger, {}},
       kServiceSap,
       nullptr,
       0,
       "uid 65534 (nobody)" + may_not + "only members of group " + group_ + " may"},
      {"a user whose setting names no group of the system",
       {kStranger, kStranger, {}},
       kServiceSap,
       "acfg-no-such-group",
       0,
       "uid 65534 (nobody)" + may_not +
           "only members of group acfg-no-such-group may, and this system has no such group"},
      {"an operator whose group root's directory is not open to",
       {kOperator, kOperator, {gid_}},
       kServiceSap,
       nullptr,
       kStranger,
       "root's " + domain + ") is not open to group " + group_},
      {"an operator asking a requester of root",
       {kOperator, kOperator, {gid_}},
       kVictimSap,
       nullptr,
       0,
       "SAP 4301 of root in " + domain + "/4301) takes no requests from operators"},
  };
  for (const Case &c : cases) {
    if (c.directory_group != 0) {
      ASSERT_EQ(chown(where_.dir, 0, c.directory_group), 0);
    }
    const Outcome refused = run_as(c.who, [&c](std::string &why) {
      if (c.group != nullptr) setenv("ACFG_OPERATORS_GROUP", c.group, 1);
      msg_handle_t *h = msg_open(kFreeSap);
      if (h == nullptr) return 1;
      const uint32_t reply = kFreeSap;
      const int rc = msg_send(h, MSG_NODE_LOCAL, c.sap, ACFG_OPC_REQUEST, &reply, sizeof reply,
                              nullptr, nullptr, nullptr);
      const int error = rc == 0 ? 0 : msg_errno_get(h);
      why = msg_send_failure();
      msg_close(h);
      return error;
    });
    ASSERT_EQ(chown(where_.dir, 0, gid_), 0);
    EXPECT_EQ(refused.code, EACCES) << c.what;
    EXPECT_EQ(refused.text, c.text) << c.what;
  }
}

}  // namespace
}  // namespace acfg_test
