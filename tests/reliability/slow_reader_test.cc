// Requesters that never read their answers cost only those answers: four of them holding
// twelve answers leave the service answering everyone else at once. The test prints the
// honest requests' latencies and the time the service spent on the never-readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "acfg/respond.h"
#include "acfg/status.h"
#include "reliability/forked_service.h"

namespace acfg_test {
namespace {

constexpr uint32_t kServiceSap = 4400;
constexpr uint32_t kHonestSap = 4401;
constexpr uint32_t kFirstSilentSap = 4410;
constexpr int kNeverReaders = 4;
constexpr int kRequestsEach = 3;
constexpr int kHonestRequests = 100;
// Four chunks per answer: a never-reader's three answers are more datagrams than a
// receiver's queue holds, so at least its last answer cannot be delivered.
constexpr uint32_t kTextSize = 3 * ACFG_RSP_CHUNK_MAX + 20000;
constexpr int kChunksEach = 4 * kRequestsEach;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Datagrams a Unix socket queues unread: one more than the kernel's limit.
int receiver_queue_datagrams() {
  std::ifstream limit("/proc/sys/net/unix/max_dgram_qlen");
  int qlen = 10;
  limit >> qlen;
  return qlen + 1;
}

TEST(SlowReaderTest, NeverReadersLoseOnlyTheirOwnAnswers) {
  ForkedService service(kServiceSap);
  std::vector<std::unique_ptr<Requester>> never_readers;
  for (int i = 0; i < kNeverReaders; ++i)
    never_readers.push_back(std::make_unique<Requester>(kFirstSilentSap + i));

  const Clock::time_point start = Clock::now();
  uint32_t sequence = 0;
  for (auto &silent : never_readers)
    for (int r = 0; r < kRequestsEach; ++r)
      ASSERT_EQ(silent->request(kServiceSap, Order{++sequence, kTextSize}), 0);
  int delivered = 0;
  int dropped = 0;
  for (int i = 0; i < kNeverReaders * kRequestsEach; ++i) {
    const std::optional<Report> r = service.next_report();
    ASSERT_TRUE(r.has_value()) << "no report for never-reader request " << i;
    if (r->respond_status == ACFG_OK)
      ++delivered;
    else if (r->respond_status == acfg_status_from_errno(EAGAIN))
      ++dropped;
    else
      ADD_FAILURE() << acfg_status_str(r->respond_status);
  }
  const double never_reader_ms = ms_since(start);
  // Each never-reader costs the service at most one wait for room.
  EXPECT_LT(never_reader_ms, kNeverReaders * MSG_SEND_TIMEOUT_MS + 2000.0);
  if (kChunksEach > receiver_queue_datagrams()) {
    EXPECT_GE(dropped, kNeverReaders);
  }

  // A never-reader that keeps asking costs no further wait: its answers fail at once.
  constexpr int kMoreRequests = 8;
  const Clock::time_point more = Clock::now();
  for (int r = 0; r < kMoreRequests; ++r)
    ASSERT_EQ(never_readers[0]->request(kServiceSap, Order{++sequence, 100}), 0);
  for (int r = 0; r < kMoreRequests; ++r) {
    const std::optional<Report> report = service.next_report();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->respond_status, acfg_status_from_errno(EAGAIN));
  }
  const double more_ms = ms_since(more);
  EXPECT_LT(more_ms, kMoreRequests * MSG_SEND_TIMEOUT_MS / 2.0)
      << "the service waited again at a receiver that had stalled";

  // While the never-readers hold what they were sent, every honest request is answered.
  Requester honest(kHonestSap);
  std::vector<double> latencies;
  for (int i = 0; i < kHonestRequests; ++i) {
    const Order order{++sequence, kTextSize};
    const Clock::time_point asked = Clock::now();
    ASSERT_EQ(honest.request(kServiceSap, order), 0);
    const Collected collected = honest.collect(30000);
    latencies.push_back(ms_since(asked));
    expect_answer(collected, order);
    const std::optional<Report> r = service.next_report();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->respond_status, ACFG_OK) << "honest request " << i;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "slow readers: %d never-readers sent %d requests: %d answers held, %d dropped, the service "
      "done with them in %.1f ms, with %d more in %.1f ms; %d honest requests of %u-byte answers: "
      "p50 %.2f ms, p99 %.2f "
      "ms, max %.2f ms\n",
      kNeverReaders, kNeverReaders * kRequestsEach, delivered, dropped, never_reader_ms,
      kMoreRequests, more_ms, kHonestRequests, kTextSize, latencies[latencies.size() / 2],
      latencies[latencies.size() * 99 / 100], latencies.back());
  EXPECT_EQ(service.stop(), 0);
}

}  // namespace
}  // namespace acfg_test
