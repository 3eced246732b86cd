// Message transport stand-in: delivery inside one process and between two, boundaries,
// replies, errors, injected faults, timeouts and datagrams that are not sound.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/flood.h"
#include "platform/msg.h"
#include "support/msg_ptr.h"

namespace {

// The fixture binds the first two SAPs, while no test here opens the third, so a send to it has no
// receiver. The decimal form of kSapA matters too: the socket names "10", "1000" and "100x" in
// OnlyASapsOwnSocketsSpeakForIt are near misses of "100".
constexpr uint32_t kSapA = 100;
constexpr uint32_t kSapB = 200;
constexpr uint32_t kNobody = 999;

// The largest payload a response chunk uses: its 16-byte header and 51200 body bytes.
constexpr uint32_t kChunkPayload = 51216;

using acfg_test::MsgPtr;

// Bytes that depend on both offset and seed, so a shifted, truncated or swapped payload shows.
// With seed 1 the first three are 1 >> 3 = 0, 132 >> 3 = 16 and 263 >> 3 = 32. Seeds one apart
// still differ within any eight bytes in a row, because i * 131 runs through every remainder
// modulo 8.
std::vector<unsigned char> pattern(size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 131 + seed) >> 3);
  return bytes;
}

// The message's payload bytes; empty when it has none.
std::vector<unsigned char> payload_of(const msg_t *m) {
  const auto *p = static_cast<const unsigned char *>(msg_payload_get(m));
  // An empty message gives a null pointer and size 0, and null plus 0 is a valid empty range, so
  // no special case is needed.
  return std::vector<unsigned char>(p, p + msg_payload_size(m));
}

// Two handles of one process in the domain that is current when SetUp() runs. Tests send from a_
// and read at b_ in the same thread, so a send that waited for its reader would hang the test.
class MsgTest : public testing::Test {
 protected:
  void SetUp() override {
    a_ = msg_open(kSapA);
    b_ = msg_open(kSapB);
    ASSERT_NE(a_, nullptr);
    ASSERT_NE(b_, nullptr);
  }
  void TearDown() override {
    msg_close(a_);
    msg_close(b_);
  }

  // Sends to a SAP on this node with no request to answer. An empty vector may hand over a null
  // pointer, which is accepted with length 0; RefusedSendsReportTheirErrorNumber covers null with
  // a length.
  int send(msg_handle_t *from, uint32_t sap, uint32_t opcode,
           const std::vector<unsigned char> &data) {
    return msg_send(from, MSG_NODE_LOCAL, sap, opcode, data.data(),
                    static_cast<uint32_t>(data.size()), nullptr, nullptr, nullptr);
  }

  msg_handle_t *a_ = nullptr;
  msg_handle_t *b_ = nullptr;
};

TEST_F(MsgTest, DeliversOpcodePayloadAndSenderInOrder) {
  const std::vector<std::vector<unsigned char>> payloads = {
      pattern(5, 1), {}, pattern(kChunkPayload, 2), pattern(MSG_PAYLOAD_MAX, 3)};
  // Everything is sent before the first read, so the second loop checks order as well as content:
  // opcodes 7000 to 7003 tie each message to its place in payloads.
  for (size_t i = 0; i < payloads.size(); ++i)
    ASSERT_EQ(send(a_, kSapB, 7000 + static_cast<uint32_t>(i), payloads[i]), 0) << i;
  for (size_t i = 0; i < payloads.size(); ++i) {
    MsgPtr m(msg_recv(b_, 1000));
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(msg_opcode_get(m.get()), 7000 + i);
    EXPECT_EQ(msg_sender_node_get(m.get()), MSG_NODE_LOCAL);
    EXPECT_EQ(msg_sender_sap_get(m.get()), kSapA);
    EXPECT_EQ(msg_payload_size(m.get()), payloads[i].size());
    if (payloads[i].empty())
      EXPECT_EQ(msg_payload_get(m.get()), nullptr);
    else
      EXPECT_EQ(payload_of(m.get()), payloads[i]);
  }
}

TEST_F(MsgTest, OneProcessQueuesManyLargeMessagesBeforeReading) {
  constexpr int kCount = 40;  // far more than a socket would hold unread
  // Queues 40 * 51216 = 2048640 payload bytes with no reader running. The seed is the message's
  // index, so a lost or reordered message fails the comparison below.
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(send(a_, kSapB, 7664, pattern(kChunkPayload, i)), 0) << i;
  for (int i = 0; i < kCount; ++i) {
    // A timeout of 0 is enough: what one handle sent to another in this process must be readable
    // without waiting.
    MsgPtr m(msg_recv(b_, 0));
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(payload_of(m.get()), pattern(kChunkPayload, i)) << i;
  }
}

TEST_F(MsgTest, ReplyGoesToTheSenderWithItsOpcode) {
  ASSERT_EQ(send(a_, kSapB, 7683, pattern(8, 0)), 0);
  MsgPtr request(msg_recv(b_, 1000));
  ASSERT_NE(request, nullptr);
  const std::vector<unsigned char> answer = pattern(12, 7);
  // SAP and opcode are both passed as 0. The request given as the last but one argument supplies
  // them, which is why the reply arrives at kSapA with opcode 7683.
  ASSERT_EQ(msg_send(b_, MSG_NODE_LOCAL, 0, 0, answer.data(), 12, nullptr, request.get(), nullptr),
            0);
  MsgPtr reply(msg_recv(a_, 1000));
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(msg_opcode_get(reply.get()), 7683u);
  EXPECT_EQ(msg_sender_sap_get(reply.get()), kSapB);
  EXPECT_EQ(payload_of(reply.get()), answer);
}

// Each row has one reason to be refused, and the error must show both in errno and on the sending
// handle.
TEST_F(MsgTest, RefusedSendsReportTheirErrorNumber) {
  const unsigned char byte = 1;
  struct Case {
    const char *what;
    uint32_t node, sap;
    const void *data;
    uint32_t length;
    int error;
  } cases[] = {
      {"nobody at the SAP", MSG_NODE_LOCAL, kNobody, &byte, 1, ECONNREFUSED},
      {"another node", 0x01000000u, kSapB, &byte, 1, ECONNREFUSED},
      {"too large", MSG_NODE_LOCAL, kSapB, &byte, MSG_PAYLOAD_MAX + 1, EMSGSIZE},
      {"null data with a length", MSG_NODE_LOCAL, kSapB, nullptr, 4, EINVAL},
  };
  for (const Case &c : cases) {
    // Cleared for each row, so that an error left by the row before cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(msg_send(a_, c.node, c.sap, 1, c.data, c.length, nullptr, nullptr, nullptr), -1)
        << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
    EXPECT_EQ(msg_errno_get(a_), c.error) << c.what;
  }
  EXPECT_EQ(msg_send(nullptr, MSG_NODE_LOCAL, kSapB, 1, &byte, 1, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(msg_recv(b_, 0), nullptr);  // nothing of the above arrived
}

TEST_F(MsgTest, InjectedFaultFailsSendsAfterTheGivenCount) {
  // The count is of sends that still succeed: with 1, the first send passes and each later one
  // fails with EPIPE until the fault is cleared.
  msg_send_fault_set(a_, 1, EPIPE);
  EXPECT_EQ(send(a_, kSapB, 1, pattern(4, 0)), 0);
  EXPECT_EQ(send(a_, kSapB, 2, pattern(4, 0)), -1);
  EXPECT_EQ(msg_errno_get(a_), EPIPE);
  EXPECT_EQ(send(a_, kSapB, 3, pattern(4, 0)), -1);
  msg_send_fault_clear(a_);
  EXPECT_EQ(send(a_, kSapB, 4, pattern(4, 0)), 0);
  std::vector<uint32_t> opcodes;
  while (MsgPtr m{msg_recv(b_, 0)}) opcodes.push_back(msg_opcode_get(m.get()));
  // Opcodes 2 and 3 are absent, so a send failed by the fault is not kept and delivered after the
  // fault is cleared.
  EXPECT_EQ(opcodes, (std::vector<uint32_t>{1, 4}));
}

TEST_F(MsgTest, ReceiveTimesOut) {
  errno = 0;
  EXPECT_EQ(msg_recv(b_, 20), nullptr);
  EXPECT_EQ(errno, ETIMEDOUT);
  EXPECT_EQ(msg_errno_get(b_), ETIMEDOUT);
}

// However many dropped datagrams keep arriving, a wait ends at its timeout: the flood runs
// for much longer than the timeout, so a wait that restarts with each datagram shows.
TEST_F(MsgTest, ReceiveKeepsItsTimeoutUnderAFloodOfJunk) {
  constexpr int kTimeoutMs = 300;
  // Lives until the end of the test, so the junk senders are not stopped before the receive
  // returns.
  const acfg_test::Flood flood(acfg_test::Flood::kJunk, 8, kSapB, MSG_PAYLOAD_MAX);
  usleep(100 * 1000);  // the flood reaches the handle
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  errno = 0;
  EXPECT_EQ(msg_recv(b_, kTimeoutMs), nullptr);
  const long waited = acfg_test::elapsed_ms(start);
  EXPECT_EQ(errno, ETIMEDOUT);
  std::printf(
      "flood: msg_recv with a timeout of %d ms under 8 junk senders returned after %ld ms\n",
      kTimeoutMs, waited);
  // Together the two bounds accept 299 to 699 ms. The upper one leaves room for a loaded machine
  // but still catches a wait that starts again with each datagram.
  EXPECT_GE(waited, kTimeoutMs - 1);
  EXPECT_LT(waited, kTimeoutMs + 400) << "the wait outlived its timeout";
}

TEST_F(MsgTest, SapCanBeBoundOnce) {
  errno = 0;
  EXPECT_EQ(msg_open(kSapA), nullptr);
  EXPECT_EQ(errno, EADDRINUSE);
  EXPECT_NE(std::string(msg_open_failure()).find("SAP 100 in domain "), std::string::npos)
      << msg_open_failure();
  EXPECT_NE(std::string(msg_open_failure()).find("is bound by a running process"),
            std::string::npos)
      << msg_open_failure();
  // The refused second open leaves the first handle bound to its SAP.
  EXPECT_EQ(msg_sap_get(a_), kSapA);
}

TEST(MsgLocation, NamesTheDomainAndItsDirectory) {
  msg_location where;
  ASSERT_EQ(msg_location_get(&where), 0);
  EXPECT_STREQ(where.domain, std::getenv("ACFG_MSG_DOMAIN"));
  const std::string dir(where.dir);
  // The directory's last component is the domain name, and a SAP's socket is its decimal number
  // inside that directory. An address length of 0 means that the node has no local socket path.
  EXPECT_EQ(dir.substr(dir.rfind('/') + 1), where.domain);
  sockaddr_un addr;
  ASSERT_NE(msg_socket_address(MSG_NODE_LOCAL, 42, &addr), 0u);
  EXPECT_EQ(std::string(addr.sun_path), dir + "/42");
  EXPECT_EQ(msg_socket_address(0x01000000u, 42, &addr), 0u);
  EXPECT_EQ(msg_location_get(nullptr), -1);
  // None of these names a directory of its own directly below the base: they are empty, the base
  // itself, its parent, and a path of two components.
  for (const char *bad : {"", ".", "..", "a/b"}) EXPECT_EQ(msg_domain_set(bad), -1) << bad;
}

// A socket file whose process died without closing its handle does not keep the SAP.
TEST(MsgStaleSocket, IsReplacedByTheNextHandle) {
  constexpr uint32_t kSap = 410;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit() skips exit handlers and static destructors, so nothing gets to close the handle and
  // its socket file stays behind.
  if (child == 0) _exit(msg_open(kSap) != nullptr ? 0 : 1);  // never closed
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  sockaddr_un addr;
  msg_socket_address(MSG_NODE_LOCAL, kSap, &addr);
  struct stat st;
  // Without this check the reopening below would prove nothing, as it would also succeed if the
  // child had removed its file.
  ASSERT_EQ(lstat(addr.sun_path, &st), 0) << "the dead process left its socket file";
  msg_handle_t *h = msg_open(kSap);
  ASSERT_NE(h, nullptr) << msg_open_failure();
  msg_close(h);
  EXPECT_NE(lstat(addr.sun_path, &st), 0) << "closing removes the socket file";
}

// What a SAP's path or a domain's directory may be found holding, and what opening a
// handle there makes of it.
TEST(MsgRefusedPlaces, AreNamedInTheFailureText) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  msg_location where;
  ASSERT_EQ(msg_location_get(&where), 0);
  // Drops the last component, leaving the directory that holds the domains' directories, so the
  // cases can plant their own beside the current one.
  const std::string base = std::string(where.dir).substr(0, std::string(where.dir).rfind('/'));
  const std::string domain = std::string(where.domain) + "-planted";
  const std::string dir = base + "/" + domain;
  struct Case {
    const char *what;
    // Puts the obstacle in place before msg_open() runs. An ASSERT that fails inside one of these
    // lambdas leaves only the lambda, not the test.
    std::function<void()> plant;
    int error;
    const char *text;
  } cases[] = {
      {"a symbolic link as the directory", [&] { ASSERT_EQ(symlink("/tmp", dir.c_str()), 0); },
       ENOTDIR, "is a symbolic link"},
      {"another user's directory",
       [&] {
         // Mode 0700 leaves the owner as the only thing to object to.
         ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
         ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
       },
       EACCES, "belongs to uid 65534"},
      {"a directory open to others",
       [&] {
         ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
         // Set by chmod() because the umask also applies to mkdir(): under umask 077, a mode of
         // 0755 would become 0700 and the case would test nothing.
         ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
       },
       EACCES, "is open to other users (mode 755)"},
      {"another user's socket file",
       [&] {
         ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
         const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/%u", dir.c_str(), kSapA);
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
         // Closing the descriptor does not remove the bound file. What remains is a dead socket,
         // like the one MsgStaleSocket sees replaced, except that the next line gives it to
         // another user.
         close(fd);
         ASSERT_EQ(chown(addr.sun_path, 65534, 65534), 0);
       },
       EADDRINUSE, "is held by uid 65534"},
      {"a file that is not a socket",
       [&] {
         // The directory itself is acceptable here, so the refusal must come from the file at the
         // SAP's path.
         ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
         const std::string path = dir + "/" + std::to_string(kSapA);
         close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
       },
       EADDRINUSE, "is taken by a file that is not a socket"},
  };
  ASSERT_EQ(msg_domain_set(domain.c_str()), 0);
  for (const Case &c : cases) {
    c.plant();
    errno = 0;
    msg_handle_t *h = msg_open(kSapA);
    EXPECT_EQ(h, nullptr) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
    EXPECT_NE(std::string(msg_open_failure()).find(c.text), std::string::npos)
        << c.what << ": " << msg_open_failure();
    // Expected to be null here; if the open wrongly succeeded, this releases the SAP before the
    // next case.
    msg_close(h);
    // The next case creates the same path and would fail with EEXIST if it were still there. For
    // the symbolic link, rm removes the link and not the directory it points to, since the path
    // has no trailing slash.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  // The domain is a setting of the whole process, so later tests would otherwise open their
  // handles in the planted one.
  ASSERT_EQ(msg_domain_set(where.domain), 0);
}

TEST_F(MsgTest, DomainsKeepHandlesApart) {
  // A handle belongs to the domain that was current when it was opened: a_ and b_ stay in the
  // first one, and only the handle opened next lands in this one.
  ASSERT_EQ(msg_domain_set("elsewhere"), 0);
  msg_handle_t *other = msg_open(kSapB);  // the same SAP, free in this domain
  // Switched back before the handle is checked, so a failed assertion does not leave the other
  // domain set for later tests.
  ASSERT_EQ(msg_domain_set(std::getenv("ACFG_MSG_DOMAIN")), 0);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(send(a_, kSapB, 5, pattern(4, 0)), 0);
  EXPECT_EQ(msg_recv(other, 0), nullptr);
  MsgPtr m(msg_recv(b_, 0));
  EXPECT_NE(m, nullptr);
  msg_close(other);
  EXPECT_EQ(msg_domain_set(std::string(MSG_DOMAIN_MAX + 1, 'x').c_str()), -1);
}

TEST_F(MsgTest, OptionsArePerOpcodeAndKeptAsSet) {
  EXPECT_EQ(msg_options_get(a_, 7663), 0u);
  msg_options_set(a_, 7663, 0x10010);
  msg_options_set(a_, 7664, 0x1);
  EXPECT_EQ(msg_options_get(a_, 7663), 0x10010u);
  EXPECT_EQ(msg_options_get(a_, 7664), 0x1u);
  EXPECT_EQ(msg_options_get(b_, 7663), 0u);
  msg_options_set(a_, 7663, 0x8011);
  EXPECT_EQ(msg_options_get(a_, 7663), 0x8011u);

  // Fills the table of b_ exactly, each opcode with its own number as the options. The earlier
  // read of 7663 on b_ took no entry, or the last of these would not fit.
  for (uint32_t opcode = 1; opcode <= MSG_OPTIONS_MAX; ++opcode)
    msg_options_set(b_, opcode, opcode);
  EXPECT_EQ(msg_errno_get(b_), 0);
  msg_options_set(b_, MSG_OPTIONS_MAX + 1, 1);  // table full: not kept
  EXPECT_EQ(msg_errno_get(b_), ENOSPC);
  EXPECT_EQ(msg_options_get(b_, MSG_OPTIONS_MAX + 1), 0u);
  EXPECT_EQ(msg_options_get(b_, MSG_OPTIONS_MAX), MSG_OPTIONS_MAX);
}

TEST(MsgCreate, CopiesThePayload) {
  unsigned char bytes[3] = {1, 2, 3};
  MsgPtr m(msg_create(7663, 42, bytes, sizeof bytes));
  ASSERT_NE(m, nullptr);
  // Changes the caller's buffer after the message was made; the payload must still start with 1.
  bytes[0] = 9;
  EXPECT_EQ(payload_of(m.get()), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(msg_opcode_get(m.get()), 7663u);
  EXPECT_EQ(msg_sender_sap_get(m.get()), 42u);
  EXPECT_EQ(msg_create(1, 1, bytes, MSG_PAYLOAD_MAX + 1), nullptr);
  EXPECT_EQ(msg_create(1, 1, nullptr, 1), nullptr);
  EXPECT_EQ(msg_payload_size(nullptr), 0u);
  EXPECT_EQ(msg_payload_get(nullptr), nullptr);
}

// Datagrams written straight to a handle's socket, as a faulty or hostile peer would.
class MsgWireTest : public MsgTest {
 protected:
  // Binds a plain socket at the path of SAP 777, so that datagrams naming that SAP count as coming
  // from it. The base fixture goes first: bind() needs the domain's directory to exist, and kSapB
  // must have its receiver.
  void SetUp() override {
    MsgTest::SetUp();
    raw_ = socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(raw_, 0);
    const int buffer = 2 * (MSG_PAYLOAD_MAX + 64);  // room for a datagram above the limit
    ASSERT_EQ(setsockopt(raw_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer), 0);
    sockaddr_un self;
    const socklen_t len = msg_socket_address(MSG_NODE_LOCAL, kRawSap, &self);
    ASSERT_EQ(bind(raw_, reinterpret_cast<sockaddr *>(&self), len), 0);
  }
  void TearDown() override {
    close(raw_);
    sockaddr_un self;
    msg_socket_address(MSG_NODE_LOCAL, kRawSap, &self);
    unlink(self.sun_path);  // no handle of the transport, which would remove it, owns it
    MsgTest::TearDown();
  }

  // Sends the words, in host byte order, as one datagram to kSapB. cut drops bytes from the end:
  // three words with a cut of 9 leave 12 - 9 = 3 bytes.
  void write_raw(const std::vector<uint32_t> &words, size_t cut = 0) {
    sockaddr_un to;
    const socklen_t len = msg_socket_address(MSG_NODE_LOCAL, kSapB, &to);
    const size_t bytes = words.size() * 4 - cut;
    ASSERT_EQ(sendto(raw_, words.data(), bytes, 0, reinterpret_cast<sockaddr *>(&to), len),
              static_cast<ssize_t>(bytes));
  }

  static constexpr uint32_t kRawSap = 777;
  int raw_ = -1;
};

TEST_F(MsgWireTest, UnsoundDatagramsAreDroppedAndSoundOnesRead) {
  // The header is five words: magic, opcode, sender's node, sender's SAP and payload length. Each
  // datagram has its own opcode, so the one that is read can be told from those that must be
  // dropped.
  write_raw({MSG_WIRE_MAGIC, 1, MSG_NODE_LOCAL}, 9);                   // shorter than a header
  write_raw({MSG_WIRE_MAGIC, 2, MSG_NODE_LOCAL, kRawSap, 100, 0xAB});  // length word lies
  write_raw({0x12345678u, 3, MSG_NODE_LOCAL, kRawSap, 4, 0xAB});       // wrong magic
  write_raw({MSG_WIRE_MAGIC, 4, MSG_NODE_LOCAL, kSapA, 4, 0xAB});      // forged sender
  std::vector<uint32_t> oversized(5 + MSG_PAYLOAD_MAX / 4 + 1, 0);     // payload too large
  oversized[0] = MSG_WIRE_MAGIC;
  oversized[1] = 6;
  oversized[2] = MSG_NODE_LOCAL;
  oversized[3] = kRawSap;
  oversized[4] = MSG_PAYLOAD_MAX + 4;
  write_raw(oversized);
  // Sent last on purpose: datagrams from one Unix socket to another keep their order, so reading
  // opcode 5 first shows that the earlier ones were skipped, not merely late.
  write_raw({MSG_WIRE_MAGIC, 5, MSG_NODE_LOCAL, kRawSap, 4, 0xCAFEF00Du});  // sound
  MsgPtr m(msg_recv(b_, 1000));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(msg_opcode_get(m.get()), 5u);
  EXPECT_EQ(msg_sender_sap_get(m.get()), kRawSap);
  ASSERT_EQ(msg_payload_size(m.get()), 4u);
  uint32_t word;
  std::memcpy(&word, msg_payload_get(m.get()), 4);
  EXPECT_EQ(word, 0xCAFEF00Du);
  EXPECT_EQ(msg_recv(b_, 0), nullptr);
}

// A datagram speaks for the SAP its header names only when it comes from that SAP's own
// socket or one of its sending sockets, "<SAP>.<n>": a name that merely starts with the
// SAP's digits does not do.
TEST_F(MsgTest, OnlyASapsOwnSocketsSpeakForIt) {
  msg_location where;
  ASSERT_EQ(msg_location_get(&where), 0);
  sockaddr_un to;
  const socklen_t to_len = msg_socket_address(MSG_NODE_LOCAL, kSapB, &to);
  // The name is that of the sending socket and claimed is the SAP its header gives. "100.7"
  // appears twice: it may speak for 100 but not for 1000, so the claimed number must match as a
  // whole in both directions.
  const struct {
    const char *name;
    uint32_t claimed;
    bool read;
  } cases[] = {
      {"100.7", kSapA, true},   {"1000", kSapA, false},  {"10", kSapA, false},
      {"100.", kSapA, false},   {"100.x", kSapA, false}, {"100.7.1", kSapA, false},
      {"1000.7", kSapA, false}, {"100.7", 1000, false},  {"100x", kSapA, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " speaking for SAP " + std::to_string(c.claimed));
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un self{};
    self.sun_family = AF_UNIX;
    const std::string path = std::string(where.dir) + "/" + c.name;
    // Strictly less, because the copy below includes the terminating null.
    ASSERT_LT(path.size(), sizeof self.sun_path);
    std::memcpy(self.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&self), sizeof self), 0);
    const uint32_t words[] = {MSG_WIRE_MAGIC, 9, MSG_NODE_LOCAL, c.claimed, 4, 0xFEEDu};
    ASSERT_EQ(sendto(fd, words, sizeof words, 0, reinterpret_cast<const sockaddr *>(&to), to_len),
              static_cast<ssize_t>(sizeof words));
    MsgPtr m(msg_recv(b_, 0));
    EXPECT_EQ(m != nullptr, c.read);
    if (m != nullptr) {
      EXPECT_EQ(msg_sender_sap_get(m.get()), c.claimed);
    }
    close(fd);
    // close() leaves the file, and the second "100.7" case would then fail to bind with
    // EADDRINUSE.
    unlink(self.sun_path);
  }
}

// A datagram whose control data did not fit, such as one that carries file descriptors,
// is dropped, and none of its descriptors lands in the receiving process.
TEST_F(MsgWireTest, DatagramsWithControlDataCutShortAreDropped) {
  // Counts the entries of /proc/self/fd. The iterator's own descriptor is among them, but it is in
  // both counts and so cancels out in the comparison.
  const auto open_fds = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++n;
    return n;
  };
  const size_t before = open_fds();
  const uint32_t words[] = {MSG_WIRE_MAGIC, 8, MSG_NODE_LOCAL, kRawSap, 4, 0xABCDu};
  iovec part{const_cast<uint32_t *>(words), sizeof words};
  // Any two open descriptors would do. If the receiver kept them, the count at the end would be
  // higher by two.
  const int passed[2] = {STDIN_FILENO, STDOUT_FILENO};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof passed)] = {};
  msghdr out{};
  sockaddr_un to;
  out.msg_namelen = msg_socket_address(MSG_NODE_LOCAL, kSapB, &to);
  out.msg_name = &to;
  out.msg_iov = &part;
  out.msg_iovlen = 1;
  out.msg_control = control;
  out.msg_controllen = sizeof control;
  // CMSG_FIRSTHDR reads msg_control and msg_controllen, so both must be set before this; with a
  // length too small for a header it gives null.
  cmsghdr *rights = CMSG_FIRSTHDR(&out);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  // CMSG_LEN covers the header and the data without trailing padding, while the buffer above is
  // sized by CMSG_SPACE, which includes it.
  rights->cmsg_len = CMSG_LEN(sizeof passed);
  std::memcpy(CMSG_DATA(rights), passed, sizeof passed);
  ASSERT_EQ(sendmsg(raw_, &out, 0), static_cast<ssize_t>(sizeof words)) << std::strerror(errno);
  write_raw({MSG_WIRE_MAGIC, 5, MSG_NODE_LOCAL, kRawSap, 4, 0xCAFEu});  // sound
  MsgPtr m(msg_recv(b_, 1000));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(msg_opcode_get(m.get()), 5u) << "the datagram with descriptors was read";
  EXPECT_EQ(msg_recv(b_, 0), nullptr);
  EXPECT_EQ(open_fds(), before) << "a descriptor of the dropped datagram stayed open";
}

// A child process answers each message it receives with the same payload, until opcode 0.
int run_echo_child(uint32_t sap, int ready_fd) {
  // The results become the child's exit status: 2 for no handle or no readiness byte written, 3
  // for no message within 10 seconds, 4 for a refused reply, and 0 for a normal end.
  msg_handle_t *h = msg_open(sap);
  const char ok = h != nullptr ? 'y' : 'n';
  // The byte is written even when the open failed, so the waiting parent learns of it at once.
  if (write(ready_fd, &ok, 1) != 1 || h == nullptr) return 2;
  for (;;) {
    msg_t *m = msg_recv(h, 10000);
    if (m == nullptr) return 3;
    // Read before the message is freed, since the end of the loop still needs it. Opcode 0 is
    // answered like the others and only then ends the child.
    const uint32_t opcode = msg_opcode_get(m);
    const int rc =
        msg_send(h, 0, 0, 0, msg_payload_get(m), msg_payload_size(m), nullptr, m, nullptr);
    msg_free(m);
    if (rc != 0) return 4;
    if (opcode == 0) return 0;
  }
}

TEST_F(MsgTest, TwoProcessesExchangeLargeMessages) {
  constexpr uint32_t kChildSap = 300;
  // The child writes here once its handle is open. Without that wait, the first send could come
  // before the SAP is bound and be refused.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit() keeps the child from running the fixture's TearDown() and the remaining tests.
  if (child == 0) _exit(run_echo_child(kChildSap, ready[1]));
  // With the parent's copy of the write end closed, a child that dies early makes the read below
  // return 0 instead of blocking.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 'y');

  const std::vector<std::vector<unsigned char>> payloads = {
      pattern(kChunkPayload, 1), pattern(MSG_PAYLOAD_MAX, 2), pattern(1, 3), {}};
  for (size_t i = 0; i < payloads.size(); ++i) {
    // Opcodes 7663, 7664 and 7665 go with the first three payloads, and the last, empty one gets
    // 0, which tells the child to stop after echoing it.
    const uint32_t opcode = i + 1 < payloads.size() ? 7663 + static_cast<uint32_t>(i) : 0;
    ASSERT_EQ(send(a_, kChildSap, opcode, payloads[i]), 0) << i;
    MsgPtr echo(msg_recv(a_, 10000));
    ASSERT_NE(echo, nullptr) << i;
    EXPECT_EQ(msg_opcode_get(echo.get()), opcode);
    EXPECT_EQ(msg_sender_sap_get(echo.get()), kChildSap);
    EXPECT_EQ(msg_payload_size(echo.get()), payloads[i].size());
    EXPECT_EQ(payload_of(echo.get()), payloads[i]) << i;
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
