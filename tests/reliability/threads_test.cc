// Services on several threads of one process, each with its own handle and its own trees,
// answered at once by requesters on other threads (through the queues within the process)
// and by a requester in another process (over the sockets). Run under ThreadSanitizer by
// the tsan preset (ctest label threads).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

#include "acfg/trace.h"
#include "platform/dbg.h"
#include "platform/peer_process.h"
#include "reliability/forked_service.h"

namespace acfg_test {
namespace {

constexpr int kServices = 4;
constexpr int kRequesters = 4;
constexpr int kRounds = 20;
constexpr uint32_t kFirstServiceSap = 4500;
constexpr uint32_t kFirstRequesterSap = 4520;
constexpr uint32_t kOtherProcessSap = 4540;

// The sizes asked for in turn: no element, short text, several chunks.
constexpr uint32_t kSizes[] = {0, 300, 2 * 51200 + 700};

// Asks every service kRounds times and checks each answer; the sequence numbers of one
// requester never repeat another's, so an answer that went astray shows.
void ask_every_service(Requester &requester, uint32_t first_sequence) {
  uint32_t sequence = first_sequence;
  for (int round = 0; round < kRounds; ++round)
    for (int s = 0; s < kServices; ++s) {
      const Order order{++sequence, kSizes[(round + s) % 3]};
      ASSERT_EQ(requester.request(kFirstServiceSap + s, order), 0);
      expect_answer(requester.collect(30000), order);
    }
}

TEST(ThreadsTest, ServicesOnThreadsAnswerRequestersOnThreadsAndInAnotherProcess) {
  // The requester in another process is forked before any thread starts, and waits.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    close(go[1]);
    char byte;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    Requester requester(kOtherProcessSap);
    ask_every_service(requester, 900000);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  close(go[0]);

  // Process-wide state is set before the threads start: the library's debug element,
  // with its history on, so that every trace records into the shared ring.
  acfg_trcmux_dbg_elem_set(dbg_elem_create("threads"));
  {
    std::vector<std::unique_ptr<ThreadedService>> services;
    for (int s = 0; s < kServices; ++s)
      services.push_back(std::make_unique<ThreadedService>(kFirstServiceSap + s));
    ASSERT_EQ(write(go[1], "g", 1), 1);
    std::vector<std::thread> requesters;
    for (int r = 0; r < kRequesters; ++r)
      requesters.emplace_back([r] {
        Requester requester(kFirstRequesterSap + r);
        ask_every_service(requester, 100000 * (r + 1));
      });
    for (std::thread &t : requesters) t.join();
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the requester in another process got a wrong or no answer";
  }
  close(go[1]);
  EXPECT_GT(dbg_hist_count(), 0u);
  acfg_trcmux_dbg_elem_set(0);
}

// Handles on several threads whose messages wait for one receiver in another process,
// under a total that cannot hold them all: the threads queue, give up each other's
// messages for room and move their own on at once. Each sender's messages arrive in
// order, up to where they were given up, and a sender whose messages were given up is
// heard of: by its messages or its notice.
TEST(ThreadsTest, HandlesOnThreadsShareTheRoomForWaitingMessages) {
  constexpr uint32_t kPeer = 4560;
  constexpr int kSenders = 4;
  constexpr uint32_t kEach = 30;
  constexpr uint32_t kChunk = 8000;
  msg_delivery_limits limits, defaults;
  msg_delivery_limits_get(&defaults);
  limits = defaults;
  limits.destination_bytes = limits.total_bytes = 20 * (kChunk + 20);
  ASSERT_EQ(msg_delivery_limits_set(&limits), 0);
  PeerProcess peer({kPeer});
  std::vector<std::thread> senders;
  for (int t = 0; t < kSenders; ++t)
    senders.emplace_back([t] {
      msg_handle_t *h = msg_open(kFirstRequesterSap + t);
      ASSERT_NE(h, nullptr);
      std::vector<uint32_t> chunk(kChunk / 4, 0);
      for (uint32_t i = 0; i < kEach; ++i) {
        chunk[0] = 1000 * t + i;
        msg_send(h, MSG_NODE_LOCAL, kPeer, 7664, chunk.data(), kChunk, nullptr, nullptr, nullptr);
      }
      msg_recv(h, 300);  // moves what waits on, as the peer takes it
      msg_close(h);
    });
  peer.take(kPeer, kSenders * (kEach + 1), 1000);
  for (std::thread &t : senders) t.join();
  // A sender's messages come in order; they skip only where a notice says it gave some up.
  std::vector<uint32_t> next(kSenders, 0);
  std::vector<bool> heard(kSenders, false), after_notice(kSenders, false);
  for (const Taken &taken : peer.taken()) {
    const uint32_t t = taken.sender - kFirstRequesterSap;
    ASSERT_LT(t, static_cast<uint32_t>(kSenders));
    heard[t] = true;
    if (taken.opcode == MSG_OPC_GIVEN_UP) {
      after_notice[t] = true;
      continue;
    }
    const uint32_t i = taken.first_word - 1000 * t;
    if (after_notice[t])
      EXPECT_GE(i, next[t]) << "sender " << t << " out of order";
    else
      EXPECT_EQ(i, next[t]) << "sender " << t << " skipped without a notice";
    next[t] = i + 1;
    after_notice[t] = false;
  }
  for (int t = 0; t < kSenders; ++t) EXPECT_TRUE(heard[t]) << "nothing of sender " << t;
  msg_delivery_limits_set(&defaults);
}

}  // namespace
}  // namespace acfg_test
