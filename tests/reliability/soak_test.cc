// Soak: one service process answers many requests of varied size, from the empty answer
// to answers of several chunks, every one of them checked in full. Its resident memory
// must not grow once it has warmed up, and it must exit cleanly, so that a leak checker
// at its exit (LeakSanitizer in the sanitize build, memcheck under valgrind) fails the
// test for any block that it has lost.
//
// ACFG_SOAK_REQUESTS sets the number of requests (default 10000), for runs under a
// memory checker that makes each one slow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "acfg/respond.h"
#include "reliability/forked_service.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

namespace acfg_test {
namespace {

constexpr uint32_t kServiceSap = 4200;
constexpr uint32_t kRequesterSap = 4201;
constexpr uint32_t kDefaultRequests = 10000;
// Requests after which the service's heap has seen every size class.
constexpr uint32_t kWarmUpRequests = 1000;
// Growth of resident memory allowed after the warm-up: room for the allocator's own
// rounding and trimming, far less than a lost block per request would take.
constexpr long kResidentGrowthKib = 1024;

uint32_t requests_to_serve() {
  const char *value = std::getenv("ACFG_SOAK_REQUESTS");
  const long n = value != nullptr ? std::strtol(value, nullptr, 10) : 0;
  return n > 0 ? static_cast<uint32_t>(n) : kDefaultRequests;
}

// The resident memory of a process, from the second field of /proc/<pid>/statm (pages).
long resident_kib(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long size_pages = 0, resident_pages = -1;
  statm >> size_pages >> resident_pages;
  return resident_pages < 0 ? -1 : resident_pages * (sysconf(_SC_PAGESIZE) / 1024);
}

// An instrumented build or a memory checker keeps freed memory aside on purpose, so the
// resident size says nothing about leaks there; their own leak report does.
bool resident_size_meaningful() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return RUNNING_ON_VALGRIND == 0;
#endif
}

// Text sizes: nine in ten requests small (the empty answer among them), one in ten
// anywhere up to four chunks.
uint32_t text_size(std::minstd_rand &random) {
  if (random() % 10 != 0) return static_cast<uint32_t>(random() % 4096);
  return static_cast<uint32_t>(random() % (4 * ACFG_RSP_CHUNK_MAX));
}

TEST(SoakTest, ServiceAnswersManyRequestsWithoutGrowingOrLeaking) {
  ForkedService service(kServiceSap);
  Requester requester(kRequesterSap);
  const uint32_t requests = requests_to_serve();
  std::minstd_rand random(20261222);
  const long start_kib = resident_kib(service.pid());
  long warm_kib = start_kib;
  uint64_t body_bytes = 0;
  uint32_t served = 0, chunks = 0;

  for (; served < requests && !testing::Test::HasFailure(); ++served) {
    if (served == kWarmUpRequests) warm_kib = resident_kib(service.pid());
    const Order order{served, served == 0 ? 0 : text_size(random)};
    ASSERT_EQ(requester.request(kServiceSap, order), 0) << "request " << served;
    const Collected collected = requester.collect(30000);
    expect_answer(collected, order);
    body_bytes += collected.body.size();
    chunks += collected.chunks;
    const std::optional<Report> report = service.next_report();
    ASSERT_TRUE(report.has_value()) << "request " << served;
    EXPECT_EQ(report->respond_status, ACFG_OK) << "request " << served;
  }
  const long end_kib = resident_kib(service.pid());
  std::printf(
      "soak: %u requests served, %u chunks, %llu body bytes; service resident memory "
      "%ld KiB at start, %ld KiB after %u requests, %ld KiB at the end\n",
      served, chunks, static_cast<unsigned long long>(body_bytes), start_kib, warm_kib,
      served > kWarmUpRequests ? kWarmUpRequests : 0, end_kib);
  EXPECT_EQ(served, requests);
  if (resident_size_meaningful() && served > kWarmUpRequests) {
    EXPECT_LE(end_kib - warm_kib, kResidentGrowthKib);
  }
  EXPECT_EQ(service.stop(), 0) << "the service did not end cleanly";
}

}  // namespace
}  // namespace acfg_test
