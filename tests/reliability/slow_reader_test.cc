// Requesters that read slowly, pause, or never read, beside honest ones, over the real
// transport: every requester that keeps reading gets its whole answer, the never-readers
// cost the service only memory within its limits, and an answer given up is told to its
// requester with the cause and said once by the service. How long all of this takes is
// measured by bench/delivery, not here.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "acfg/request.h"
#include "acfg/respond.h"
#include "acfg/status.h"
#include "reliability/forked_service.h"
#include "support/stderr_capture.h"

namespace acfg_test {
namespace {

constexpr uint32_t kServiceSap = 4400;
constexpr uint32_t kHonestSap = 4401;
constexpr uint32_t kFirstOtherSap = 4410;
constexpr uint32_t kAnswer = 3 * ACFG_RSP_CHUNK_MAX + 20000;        // four chunks
constexpr uint32_t kLargeAnswer = 32 * ACFG_RSP_CHUNK_MAX - 38400;  // 1.6 MB, 32 chunks
constexpr int kHonestRequests = 100;

void sleep_ms(int ms) {
  const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

// Requesters in processes of their own, each on a SAP from kFirstOtherSap on; they end
// with the object. Each runs body(requester) and exits with 0 when the body's checks held.
// They open their SAPs one after another, as the transport's directory lock is one.
class OtherRequesters {
 public:
  template <typename Body>
  OtherRequesters(int count, Body body) {
    std::fflush(nullptr);
    for (int i = 0; i < count; ++i) {
      int opened[2];
      if (pipe(opened) != 0) return;
      const pid_t child = fork();
      if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(opened[0]);
        {
          Requester requester(kFirstOtherSap + static_cast<uint32_t>(i));
          if (write(opened[1], "o", 1) != 1) _exit(2);
          close(opened[1]);
          body(requester, static_cast<uint32_t>(i));
        }
        _exit(testing::Test::HasFailure() ? 1 : 0);
      }
      close(opened[1]);
      char byte;
      if (child > 0 && read(opened[0], &byte, 1) != 1) ADD_FAILURE() << "requester " << i;
      close(opened[0]);
      children_.push_back(child);
    }
  }
  ~OtherRequesters() { stop(); }

  // Waits for the requesters to end by themselves: how many did with their checks held.
  int succeeded() {
    int ok = 0;
    for (const pid_t child : children_) {
      int status = 0;
      if (waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        ++ok;
    }
    children_.clear();
    return ok;
  }
  void stop() {
    for (const pid_t child : children_) kill(child, SIGKILL);
    for (const pid_t child : children_) waitpid(child, nullptr, 0);
    children_.clear();
  }

 private:
  std::vector<pid_t> children_;
};

// The next report on the honest request of sequence, passing over the others' on the way:
// the never-readers' statuses go into others.
Report honest_report(ForkedService &service, uint32_t sequence, std::vector<uint32_t> &others) {
  for (;;) {
    const std::optional<Report> r = service.next_report();
    if (!r) {
      ADD_FAILURE() << "no report for honest request " << sequence;
      return Report{};
    }
    if (r->sequence == sequence) return *r;
    others.push_back(r->respond_status);
  }
}

// kHonestRequests honest requests, one after another, each answered whole; the others'
// statuses met on the way go into others.
void ask_honestly(ForkedService &service, std::vector<uint32_t> &others) {
  Requester honest(kHonestSap);
  for (int i = 0; i < kHonestRequests; ++i) {
    const Order order{1000000u + static_cast<uint32_t>(i), kAnswer};
    ASSERT_EQ(honest.request(kServiceSap, order), 0);
    expect_answer(honest.collect(10000), order);
    EXPECT_EQ(honest_report(service, order.sequence, others).respond_status, ACFG_OK) << i;
  }
}

// Honest requests beside never-readers that ask continuously: every honest answer is
// whole, and the never-readers' answers are given up at the service's limits rather than
// held without bound.
class NeverReaderTest : public testing::TestWithParam<int> {};

TEST_P(NeverReaderTest, EveryHonestAnswerIsWholeAndTheOthersStayWithinTheLimits) {
  const msg_delivery_limits limits{2u << 20, 8u << 20, 1000, 200};
  ForkedService service(kServiceSap, &limits);
  OtherRequesters never_readers(GetParam(), [](Requester &requester, uint32_t) {
    for (uint32_t sequence = 1;; ++sequence) {
      requester.request(kServiceSap, Order{sequence, kAnswer});
      sleep_ms(2);
    }
  });
  std::vector<uint32_t> others;
  ask_honestly(service, others);
  never_readers.stop();
  while (const std::optional<Report> r = service.next_report(500))
    others.push_back(r->respond_status);
  size_t refused = 0;
  for (const uint32_t status : others) {
    if (status == ACFG_OK) continue;
    ++refused;
    // The answers under way when the never-readers are stopped find them gone.
    EXPECT_TRUE(status == acfg_status_from_errno(ENOBUFS) ||
                status == acfg_status_from_errno(ENOMEM) ||
                status == acfg_status_from_errno(ETIMEDOUT) ||
                status == acfg_status_from_errno(ECONNREFUSED))
        << acfg_status_str(status);
  }
  EXPECT_GT(refused, 0u) << "the never-readers' answers never reached the limits";
  EXPECT_EQ(service.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, NeverReaderTest, testing::Values(4, 16));

// Three requesters that take one chunk every 90 ms, each of a 1.6 MB answer, delay no one
// else's answer, and get theirs whole.
TEST(SlowReaderTest, ReadersThatTakeAChunkEvery90msGetWholeAnswersAndDelayNoOne) {
  ForkedService service(kServiceSap);
  OtherRequesters slow(3, [](Requester &requester, uint32_t i) {
    const Order order{500 + i, kLargeAnswer};
    ASSERT_EQ(requester.request(kServiceSap, order), 0);
    expect_answer(requester.collect(10000, Pace{0, 0, 90}), order);
  });
  std::vector<uint32_t> others;
  ask_honestly(service, others);
  EXPECT_EQ(slow.succeeded(), 3);
  EXPECT_EQ(service.stop(), 0);
}

// Requesters that stop reading for a while right after the second chunk, and then read
// on within their own timeout, get their whole answers.
TEST(SlowReaderTest, ReadersThatPauseGetWholeAnswers) {
  struct Case {
    int requesters;
    int pause_ms;
  } cases[] = {{20, 500}, {1, 2000}};
  ForkedService service(kServiceSap);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.requesters) + " requesters pausing " +
                 std::to_string(c.pause_ms) + " ms");
    OtherRequesters pausing(c.requesters, [&](Requester &requester, uint32_t i) {
      const Order order{i + 1, kLargeAnswer};
      ASSERT_EQ(requester.request(kServiceSap, order), 0);
      expect_answer(requester.collect(5000, Pace{2, c.pause_ms, 0}), order);
    });
    EXPECT_EQ(pausing.succeeded(), c.requesters);
    for (int i = 0; i < c.requesters; ++i)
      EXPECT_EQ(service.next_report()->respond_status, ACFG_OK);
  }
  EXPECT_EQ(service.stop(), 0);
}

// An answer that the service's transport gives up: the requester is told why by the
// notice that ends what it receives, the service says so once, and the requester's next
// answer comes whole.
TEST(SlowReaderTest, AnAnswerGivenUpIsToldToItsRequesterWithItsCause) {
  struct Case {
    const char *what;
    msg_delivery_limits limits;
    int pause_ms;
    int error;
    uint32_t respond_status;  // a give-up within acfg_respond ends it with its cause
    const char *said;
  } cases[] = {
      {"nothing read for the timeout",
       {8u << 20, 16u << 20, 300, 200},
       800,
       ETIMEDOUT,
       ACFG_OK,
       "took nothing for"},
      {"the bound for one requester",
       {512u << 10, 16u << 20, 10000, 200},
       300,
       ENOBUFS,
       acfg_status_from_errno(ENOBUFS),
       "bytes would have waited for it"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ForkedService service(kServiceSap, &c.limits);
    Requester requester(kHonestSap);
    const Order order{1, kLargeAnswer};
    ASSERT_EQ(requester.request(kServiceSap, order), 0);
    const Collected cut = requester.collect(5000, Pace{2, c.pause_ms, 0});
    EXPECT_EQ(cut.status, ACFG_E_RSP_INCOMPLETE);
    ASSERT_TRUE(cut.given_up.has_value()) << "the requester was not told";
    EXPECT_EQ(cut.given_up->error, c.error);
    EXPECT_EQ(cut.given_up->opcode, ACFG_OPC_RESPONSE);
    EXPECT_EQ(service.next_report()->respond_status, c.respond_status);
    const std::string said = service.diagnostics();
    EXPECT_EQ(occurrences(said, "gave up"), 1u) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;

    const Order next{2, kAnswer};
    ASSERT_EQ(requester.request(kServiceSap, next), 0);
    expect_answer(requester.collect(5000), next);
    EXPECT_EQ(service.next_report()->respond_status, ACFG_OK);
    EXPECT_EQ(service.stop(), 0);
  }
}

}  // namespace
}  // namespace acfg_test
