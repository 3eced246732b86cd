// Messages that find no room at a receiver in another process: they wait in the sender,
// go out in order as the receiver takes them, and are given up, with a notice to the
// receiver and one line from the sender, when the limits say so.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/flood.h"
#include "platform/msg.h"
#include "platform/peer_process.h"
#include "support/stderr_capture.h"

namespace {

using acfg_test::occurrences;
using acfg_test::PeerProcess;
using acfg_test::StderrCapture;
using acfg_test::Taken;

constexpr uint32_t kSender = 100;
constexpr uint32_t kPeer = 200;
constexpr uint32_t kOtherPeer = 201;
// Small enough that the receiver's queue, not the sender's socket buffer, sets how many
// messages the receiver holds.
constexpr uint32_t kChunk = 8000;
constexpr uint32_t kQueued = kChunk + 20;  // what one takes waiting, its header included
constexpr uint32_t kOpcode = 7664;

// Datagrams a Unix socket holds unread: one more than the kernel's limit.
uint32_t receiver_holds() {
  FILE *f = std::fopen("/proc/sys/net/unix/max_dgram_qlen", "r");
  unsigned qlen = 10;
  if (f != nullptr) {
    if (std::fscanf(f, "%u", &qlen) != 1) qlen = 10;
    std::fclose(f);
  }
  return qlen + 1;
}

class MsgQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    msg_delivery_limits_get(&defaults_);
    sender_ = msg_open(kSender);
    ASSERT_NE(sender_, nullptr);
  }
  void TearDown() override {
    msg_close(sender_);
    msg_delivery_limits_set(&defaults_);
  }

  static void limit(uint32_t destination, uint32_t total, uint32_t timeout_ms, uint32_t linger_ms) {
    const msg_delivery_limits limits{destination, total, timeout_ms, linger_ms};
    ASSERT_EQ(msg_delivery_limits_set(&limits), 0);
  }

  // Sends count chunks to sap, their first words first, first + 1, ...: how many were sent
  // before the first refusal, whose error is then in *error.
  int send_chunks(uint32_t sap, int count, uint32_t first, int *error = nullptr) {
    std::vector<uint32_t> chunk(kChunk / 4, 0);
    for (int i = 0; i < count; ++i) {
      chunk[0] = first + static_cast<uint32_t>(i);
      if (msg_send(sender_, MSG_NODE_LOCAL, sap, kOpcode, chunk.data(), kChunk, nullptr, nullptr,
                   nullptr) != 0) {
        if (error != nullptr) *error = msg_errno_get(sender_);
        return i;
      }
    }
    return count;
  }

  // Waits in the sender's receive for ms, which moves its waiting messages on.
  void wait_in_receive(int ms) { EXPECT_EQ(msg_recv(sender_, ms), nullptr); }

  // Waits in the sender's receive until the peer has reported what it took.
  std::vector<Taken> taken_while_waiting(PeerProcess &peer) {
    while (!peer.finished()) msg_recv(sender_, 10);
    return peer.taken();
  }

  msg_handle_t *sender_ = nullptr;
  msg_delivery_limits defaults_{};
};

// The first words of the chunks taken, up to a notice.
std::vector<uint32_t> chunk_words(const std::vector<Taken> &taken) {
  std::vector<uint32_t> words;
  for (const Taken &t : taken)
    if (t.opcode == kOpcode) words.push_back(t.first_word);
  return words;
}

std::vector<uint32_t> words_from(uint32_t first, uint32_t count) {
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < count; ++i) words.push_back(first + i);
  return words;
}

TEST_F(MsgQueueTest, WaitingMessagesGoOutInOrderAsTheReceiverTakesThem) {
  PeerProcess peer({kPeer});
  constexpr int kCount = 40;  // far more than the receiver holds
  ASSERT_EQ(send_chunks(kPeer, kCount, 0), kCount) << "a send waited for or needed the reader";
  peer.take(kPeer, kCount, 2000);
  const std::vector<Taken> taken = taken_while_waiting(peer);
  EXPECT_EQ(chunk_words(taken), words_from(0, kCount));
  for (const Taken &t : taken) EXPECT_EQ(t.size, kChunk);
}

TEST_F(MsgQueueTest, CloseSendsWhatWaitsWhileTheReceiverTakesIt) {
  PeerProcess peer({kPeer});
  constexpr int kCount = 40;
  ASSERT_EQ(send_chunks(kPeer, kCount, 0), kCount);
  peer.take(kPeer, kCount, 2000);
  msg_close(sender_);
  sender_ = nullptr;
  EXPECT_EQ(chunk_words(peer.taken()), words_from(0, kCount));
}

// Each way of giving up: the sends it refuses, the one line the sender writes, and what
// the receiver then takes: what it was handed, then the notice; once it has taken them,
// sends to it go again.
TEST_F(MsgQueueTest, GivenUpMessagesAreToldToTheReceiverAndSaidOnce) {
  const uint32_t holds = receiver_holds();
  struct Case {
    const char *what;
    msg_delivery_limits limits;
    int wait_ms;  // in the sender's receive, after the sends
    int error;
    uint32_t accepted;  // of 20 sends
    uint32_t given_up;
    const char *said;
  } cases[] = {
      {"nothing taken for the timeout",
       {8u << 20, 16u << 20, 200, 1000},
       400,
       ETIMEDOUT,
       20,
       20 - holds,
       "it took nothing for"},
      {"the destination's bound",
       {5 * kQueued, 16u << 20, 10000, 1000},
       0,
       ENOBUFS,
       holds + 5,
       6,
       "bytes would have waited for it"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(msg_delivery_limits_set(&c.limits), 0);
    PeerProcess peer({kPeer});
    const StderrCapture said;
    int error = 0;
    EXPECT_EQ(send_chunks(kPeer, 20, 0, &error), static_cast<int>(c.accepted));
    if (c.wait_ms != 0) wait_in_receive(c.wait_ms);
    EXPECT_EQ(send_chunks(kPeer, 1, 100, &error), 0) << "a send went to a destination given up";
    EXPECT_EQ(error, c.error);
    const std::string line = said.text();
    EXPECT_EQ(occurrences(line, "gave up"), 1u) << line;
    EXPECT_NE(line.find("msg: SAP 100 gave up " + std::to_string(c.given_up) + " messages (" +
                        std::to_string(c.given_up * kChunk) + " bytes) for SAP 200: "),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(c.said), std::string::npos) << line;

    peer.take(kPeer, holds + 1, 500);
    const std::vector<Taken> taken = taken_while_waiting(peer);
    ASSERT_EQ(taken.size(), holds + 1);
    EXPECT_EQ(chunk_words(taken), words_from(0, holds));
    EXPECT_EQ(taken.back().opcode, MSG_OPC_GIVEN_UP);
    EXPECT_EQ(taken.back().notice.error, c.error);
    EXPECT_EQ(taken.back().notice.opcode, kOpcode);
    EXPECT_EQ(taken.back().notice.messages, c.given_up);
    EXPECT_EQ(taken.back().notice.bytes, c.given_up * kChunk);

    EXPECT_EQ(send_chunks(kPeer, 1, 500), 1) << "the destination that read on stays refused";
    peer.take(kPeer, 1, 2000);
    EXPECT_EQ(chunk_words(taken_while_waiting(peer)), words_from(500, 1));
    msg_close(sender_);  // the next case starts afresh
    sender_ = msg_open(kSender);
    ASSERT_NE(sender_, nullptr);
  }
}

TEST_F(MsgQueueTest, CloseGivesUpAReceiverThatTakesNothingForTheLinger) {
  limit(8u << 20, 16u << 20, 10000, 100);
  PeerProcess peer({kPeer});
  const uint32_t holds = receiver_holds();
  const StderrCapture said;
  ASSERT_EQ(send_chunks(kPeer, 20, 0), 20);
  msg_close(sender_);
  sender_ = nullptr;
  const std::string line = said.text();
  EXPECT_EQ(occurrences(line, "gave up"), 1u) << line;
  EXPECT_NE(line.find("gave up " + std::to_string(20 - holds) + " messages"), std::string::npos)
      << line;
  EXPECT_NE(line.find("SAP 100 closed and it took nothing for"), std::string::npos) << line;
  peer.take(kPeer, holds + 1, 200);
  EXPECT_EQ(chunk_words(peer.taken()), words_from(0, holds));
}

// A destination that reads slowly while other senders keep its queue full holds none of
// ours, and reads on: it is not given up for taking nothing, however long ours wait.
TEST_F(MsgQueueTest, AReceiverKeptFullByOthersIsNotTakenForANeverReader) {
  limit(8u << 20, 16u << 20, 200, 1000);
  PeerProcess peer({kPeer});
  const StderrCapture said;
  {
    const acfg_test::Flood others(acfg_test::Flood::kSound, 2, kPeer, 8, 700);
    usleep(100 * 1000);  // the others fill the queue
    peer.take(kPeer, 1u << 30, 300, 5);
    ASSERT_EQ(send_chunks(kPeer, 20, 0), 20);
    wait_in_receive(acfg_test::Flood::kFloodMs);
  }
  const std::vector<Taken> taken = taken_while_waiting(peer);
  EXPECT_EQ(said.text().find("msg: SAP 100 gave up"), std::string::npos) << said.text();
  std::vector<uint32_t> ours;
  for (const Taken &t : taken)
    if (t.sender == kSender) ours.push_back(t.first_word);
  EXPECT_EQ(ours, words_from(0, 20));
}

// When the process's waiting messages must shrink, the destination that has taken nothing
// for longest is given up, whichever began to wait first: here the first one reads a
// little, and so the second one goes.
TEST_F(MsgQueueTest, TheDestinationThatTookNothingForLongestIsGivenUpForRoom) {
  const uint32_t holds = receiver_holds();
  limit(8 * kQueued, 8 * kQueued, 10000, 1000);
  PeerProcess peer({kPeer, kOtherPeer});
  const StderrCapture said;
  ASSERT_EQ(send_chunks(kPeer, holds + 4, 0), static_cast<int>(holds + 4));
  usleep(20 * 1000);
  ASSERT_EQ(send_chunks(kOtherPeer, holds + 4, 1000), static_cast<int>(holds + 4));
  usleep(20 * 1000);
  peer.take(kPeer, 2, 2000);  // kPeer reads on, after kOtherPeer began to wait
  EXPECT_EQ(chunk_words(taken_while_waiting(peer)), words_from(0, 2));
  // 2 + 4 wait: three more to kPeer need the room of kOtherPeer's four.
  ASSERT_EQ(send_chunks(kPeer, 3, holds + 4), 3);
  const std::string line = said.text();
  EXPECT_EQ(occurrences(line, "gave up"), 1u) << line;
  EXPECT_NE(line.find("gave up 4 messages (" + std::to_string(4 * kChunk) + " bytes) for SAP 201"),
            std::string::npos)
      << line;

  peer.take(kOtherPeer, holds + 1, 500);
  const std::vector<Taken> other = taken_while_waiting(peer);
  EXPECT_EQ(chunk_words(other), words_from(1000, holds));
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other.back().notice.error, ENOMEM);
  peer.take(kPeer, holds + 5, 2000);
  EXPECT_EQ(chunk_words(taken_while_waiting(peer)), words_from(2, holds + 5));
}

// A sender keeps a route to at most MSG_ROUTES_MAX destinations; when every one has
// messages waiting, a new destination takes the place of the one that has taken nothing
// for longest.
TEST_F(MsgQueueTest, ANewDestinationTakesThePlaceOfTheStalestWhenEveryRouteWaits) {
  const uint32_t holds = receiver_holds();
  std::vector<uint32_t> saps;
  for (uint32_t i = 0; i <= MSG_ROUTES_MAX; ++i) saps.push_back(kPeer + i);
  PeerProcess peer(saps);
  const StderrCapture said;
  const uint32_t word = 7;
  for (uint32_t i = 0; i < MSG_ROUTES_MAX; ++i)
    for (uint32_t n = 0; n <= holds; ++n)  // one more than the receiver holds
      ASSERT_EQ(msg_send(sender_, MSG_NODE_LOCAL, saps[i], kOpcode, &word, sizeof word, nullptr,
                         nullptr, nullptr),
                0)
          << "destination " << i;
  ASSERT_EQ(msg_send(sender_, MSG_NODE_LOCAL, saps.back(), kOpcode, &word, sizeof word, nullptr,
                     nullptr, nullptr),
            0);
  const std::string line = said.text();
  EXPECT_EQ(occurrences(line, "gave up"), 1u) << line;
  EXPECT_NE(line.find("for SAP 200: " + std::to_string(MSG_ROUTES_MAX) + " destinations"),
            std::string::npos)
      << line;
  peer.take(saps.back(), 1, 2000);
  EXPECT_EQ(taken_while_waiting(peer).size(), 1u);
}

// A wait in msg_recv that also moves the handle's waiting messages on, gives one of them
// up on the way and is interrupted by signals still lasts its whole timeout.
TEST_F(MsgQueueTest, AReceiveWaitIsNeverCutShort) {
  limit(8u << 20, 16u << 20, 100, 1000);
  PeerProcess peer({kPeer});
  const StderrCapture said;
  ASSERT_EQ(send_chunks(kPeer, 20, 0), 20);
  struct sigaction tick {};
  tick.sa_handler = [](int) {};
  struct sigaction before;
  ASSERT_EQ(sigaction(SIGALRM, &tick, &before), 0);
  const itimerval every_20ms{{0, 20000}, {0, 20000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every_20ms, nullptr), 0);
  constexpr int kTimeoutMs = 300;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  errno = 0;
  EXPECT_EQ(msg_recv(sender_, kTimeoutMs), nullptr);
  const long waited = acfg_test::elapsed_ms(start);
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(errno, ETIMEDOUT);
  EXPECT_GE(waited, kTimeoutMs) << "the wait was cut short";
  EXPECT_EQ(occurrences(said.text(), "gave up"), 1u) << "no give-up fell within the wait";
}

// A process that exits without closing its handle sends what waits on it first.
TEST_F(MsgQueueTest, AProcessThatExitsSendsWhatWaitsFirst) {
  constexpr int kCount = 30;
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    msg_handle_t *h = msg_open(kPeer);
    std::vector<uint32_t> chunk(kChunk / 4, 0);
    for (int i = 0; i < kCount; ++i) {
      chunk[0] = static_cast<uint32_t>(i);
      if (msg_send(h, MSG_NODE_LOCAL, kSender, kOpcode, chunk.data(), kChunk, nullptr, nullptr,
                   nullptr) != 0)
        _exit(2);
    }
    std::exit(0);
  }
  std::vector<uint32_t> words;
  while (words.size() < kCount) {
    msg_t *m = msg_recv(sender_, 5000);
    if (m == nullptr) break;
    uint32_t word;
    std::memcpy(&word, msg_payload_get(m), sizeof word);
    words.push_back(word);
    msg_free(m);
  }
  EXPECT_EQ(words, words_from(0, kCount));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What waits in a process when it forks is its own to send: the child, short of room for
// its own messages, never gives up its parent's, nor sends them.
TEST_F(MsgQueueTest, AChildOfForkLeavesItsParentsWaitingMessagesAlone) {
  const uint32_t holds = receiver_holds();
  limit(4 * kQueued, 4 * kQueued, 10000, 100);
  PeerProcess peer({kPeer, kOtherPeer});
  ASSERT_EQ(send_chunks(kPeer, holds + 3, 0), static_cast<int>(holds + 3));
  const StderrCapture said;  // the child's too
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    msg_handle_t *h = msg_open(kSender + 1);
    std::vector<uint32_t> chunk(kChunk / 4, 0xC0FFEE);
    for (uint32_t i = 0; i < holds + 4; ++i)
      if (msg_send(h, MSG_NODE_LOCAL, kOtherPeer, kOpcode, chunk.data(), kChunk, nullptr, nullptr,
                   nullptr) != 0)
        _exit(2);
    std::exit(0);  // its linger gives up its own waiting messages
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(said.text().find("for SAP 200"), std::string::npos) << said.text();
  peer.take(kPeer, holds + 4, 500);
  const std::vector<Taken> taken = taken_while_waiting(peer);
  EXPECT_EQ(chunk_words(taken), words_from(0, holds + 3));
  for (const Taken &t : taken) EXPECT_NE(t.opcode, MSG_OPC_GIVEN_UP);
}

TEST(MsgDeliveryLimits, AreCheckedAndKept) {
  msg_delivery_limits limits;
  msg_delivery_limits_get(&limits);
  EXPECT_EQ(limits.destination_bytes, MSG_QUEUE_DESTINATION_MAX);
  EXPECT_EQ(limits.total_bytes, MSG_QUEUE_TOTAL_MAX);
  EXPECT_EQ(limits.timeout_ms, MSG_DELIVERY_TIMEOUT_MS);
  EXPECT_EQ(limits.linger_ms, MSG_LINGER_MS);
  const msg_delivery_limits bad[] = {
      {0, 10, 10, 10}, {10, 9, 10, 10}, {10, 10, 0, 10}, {10, 10, 10, 0}};
  for (const msg_delivery_limits &b : bad) {
    errno = 0;
    EXPECT_EQ(msg_delivery_limits_set(&b), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(msg_delivery_limits_set(nullptr), -1);
  msg_delivery_limits kept;
  msg_delivery_limits_get(&kept);
  EXPECT_EQ(kept.destination_bytes, limits.destination_bytes);
}

TEST(MsgGivenUp, IsReadOnlyFromANoticeOfItsSize) {
  const msg_given_up sent{kOpcode, ETIMEDOUT, 3, 150000, 10000};
  msg_t *notice = msg_create(MSG_OPC_GIVEN_UP, kSender, &sent, sizeof sent);
  msg_given_up got{};
  ASSERT_EQ(msg_given_up_get(notice, &got), 0);
  EXPECT_EQ(std::memcmp(&got, &sent, sizeof sent), 0);
  msg_free(notice);
  msg_t *short_notice = msg_create(MSG_OPC_GIVEN_UP, kSender, &sent, sizeof sent - 1);
  msg_t *other_opcode = msg_create(kOpcode, kSender, &sent, sizeof sent);
  EXPECT_EQ(msg_given_up_get(short_notice, &got), -1);
  EXPECT_EQ(msg_given_up_get(other_opcode, &got), -1);
  EXPECT_EQ(msg_given_up_get(nullptr, &got), -1);
  msg_free(short_notice);
  msg_free(other_opcode);
}

}  // namespace
