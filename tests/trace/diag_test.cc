// The diagnostic sink: where the library's own texts go, and how a service redirects them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "acfg/diag.h"
#include "support/diag_capture.h"
#include "trace/diag.h"

namespace {

// Without a sink of the service's own, reports go to standard output and errors to
// standard error, byte for byte.
TEST(DiagSink, DefaultWritesReportsToStdoutAndErrorsToStderr) {
  acfg_diag_sink_set(nullptr, nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  acfg::diag_out("%x", 0x7c000003u);
  acfg::diag_err("no %s\n", "generator");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "no generator\n");
  EXPECT_EQ(out, "7c000003");
}

TEST(DiagSink, ASetSinkGetsEachTextWithItsStreamAndNullRestoresTheDefault) {
  {
    acfg_test::DiagCapture diag;
    acfg::diag_out("a %d", 1);
    acfg::diag_err("b\n");
    acfg::diag_out("%s", "");
    acfg::diag_out("c\n");
    EXPECT_EQ(diag.out(), "a 1c\n");
    EXPECT_EQ(diag.err(), "b\n");
  }
  testing::internal::CaptureStdout();
  acfg::diag_out("back");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "back");
}

// A text longer than the printer's own buffer still arrives whole, in one call.
TEST(DiagSink, LongTextArrivesWholeInOneCall) {
  struct Calls {
    std::vector<std::string> texts;
  } calls;
  acfg_diag_sink_set(
      [](void *ctx, acfg_diag_stream, const char *text, size_t length) {
        static_cast<Calls *>(ctx)->texts.emplace_back(text, length);
      },
      &calls);
  const std::string long_text(5000, 'x');
  acfg::diag_out("[%s]", long_text.c_str());
  acfg_diag_sink_set(nullptr, nullptr);
  ASSERT_EQ(calls.texts.size(), 1u);
  EXPECT_EQ(calls.texts[0], "[" + long_text + "]");
}

// Writers on several threads while another thread keeps changing the sink: every text
// reaches one of the sinks whole, and no sink is ever entered by two threads at once.
TEST(DiagSink, WritersAndASetterOnSeveralThreads) {
  struct Counting {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    int whole = 0;  // written only inside the sink, which one thread at a time enters
    int broken = 0;
  };
  Counting first, second;
  const acfg_diag_fn count = [](void *ctx, acfg_diag_stream stream, const char *text,
                                size_t length) {
    auto *c = static_cast<Counting *>(ctx);
    if (c->inside.fetch_add(1) != 0) c->overlapped = true;
    if (stream == ACFG_DIAG_OUT && std::string(text, length) == "one whole text\n")
      ++c->whole;
    else
      ++c->broken;
    c->inside.fetch_sub(1);
  };
  constexpr int kWriters = 4;
  constexpr int kTexts = 2000;
  acfg_diag_sink_set(count, &first);
  std::atomic<bool> writing{true};
  std::thread setter([&] {
    for (bool one = false; writing; one = !one) acfg_diag_sink_set(count, one ? &first : &second);
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([] {
      for (int i = 0; i < kTexts; ++i) acfg::diag_out("one whole %s\n", "text");
    });
  for (std::thread &t : writers) t.join();
  writing = false;
  setter.join();
  acfg_diag_sink_set(nullptr, nullptr);
  EXPECT_EQ(first.whole + second.whole, kWriters * kTexts);
  EXPECT_EQ(first.broken + second.broken, 0);
  EXPECT_FALSE(first.overlapped || second.overlapped);
}

}  // namespace
