// Trace recording and printing, and the event-history printer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acfg/trace.h"
#include "platform/dbg.h"
#include "support/diag_capture.h"
#include "support/seams.h"
#include "trace/trace.h"

namespace {
// The header of the last printed event, as the debug facility below was asked to print it.
std::string g_header;
}  // namespace

// Stands in for the debug facility's header printer, so that the test sees its arguments.
extern "C" ACFG_TEST_INTERPOSE void dbg_hist_print_header(uint32_t a5, const char *event_name,
                                                          uint32_t a1, uint32_t a3, uint32_t a4) {
  // The arguments are joined in the order a5, a1, a3, a4, so the printer test's call with 1, 3, 4,
  // 5 gives "[5 1 3 4]". A null name becomes "?", which differs from the empty string left when no
  // header was asked for.
  g_header = "[" + std::to_string(a5) + " " + std::to_string(a1) + " " + std::to_string(a3) + " " +
             std::to_string(a4) + "] " + (event_name != nullptr ? event_name : "?");
}

namespace {

struct HistText {
  uint32_t elem;
  std::string text;
  uint32_t length;
};

// Takes the newest event and splits its record into a 4-byte element number and the NUL-terminated
// text after it. At least one event must have been recorded, because the index is the count less
// one.
HistText last_event() {
  const void *record = nullptr;
  uint32_t event = 0, length = 0;
  EXPECT_EQ(dbg_hist_get(dbg_hist_count() - 1, &event, &record, &length), 0);
  EXPECT_EQ(event, ACFG_TRACE_EVENT);
  uint32_t elem;
  // The record is an untyped address with no promise of alignment, so the number is copied out
  // instead of being read through a cast pointer.
  std::memcpy(&elem, record, sizeof elem);
  return {elem, static_cast<const char *>(record) + 4, length};
}

class TraceTest : public testing::Test {
 protected:
  // The history and the current element outlive a single test, so both are reset here. The tests
  // that expect a count of 0 depend on it.
  void SetUp() override {
    dbg_hist_clear();
    acfg_trcmux_dbg_elem_set(0);
  }
  void TearDown() override { acfg_trcmux_dbg_elem_set(0); }
};

TEST_F(TraceTest, GuardedTraceWithoutElementDoesNothing) {
  testing::internal::CaptureStderr();
  acfg_trace("ACFG: guarded %d", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dbg_hist_count(), 0u);
}

TEST_F(TraceTest, UnguardedTraceWithoutElementPrints) {
  testing::internal::CaptureStderr();
  acfg_trace_unguarded("ACFG: unguarded %d", 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "acfg: ACFG: unguarded 2\n");
  EXPECT_EQ(dbg_hist_count(), 0u);  // element 0 has no history
}

TEST_F(TraceTest, ElementWithHistoryOffAndDebugOffDoesNothing) {
  const uint32_t elem = dbg_elem_create("quiet");
  // A new element records history by default, as LongTextIsCutInTheHistoryOnly relies on, so it
  // has to be switched off for this case.
  dbg_elem_hist_set(elem, 0);
  acfg_trcmux_dbg_elem_set(elem);
  testing::internal::CaptureStderr();
  acfg_trace("ACFG: quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dbg_hist_count(), 0u);
}

TEST_F(TraceTest, RecordsTextAndPrintsWhenDebugOn) {
  const uint32_t elem = dbg_elem_create("loud");
  dbg_elem_flags_set(elem, 1);
  acfg_trcmux_dbg_elem_set(elem);
  testing::internal::CaptureStderr();
  acfg_trace("ACFG: Added(%s) to UUID:%d Elem:%d", "x", 5, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "acfg: ACFG: Added(x) to UUID:5 Elem:1\n");
  const HistText event = last_event();
  EXPECT_EQ(event.elem, elem);
  EXPECT_EQ(event.text, "ACFG: Added(x) to UUID:5 Elem:1");
  // 4 bytes of element number, 31 characters and the NUL make 36. The "acfg: " prefix and the
  // newline seen on stderr are not part of the record.
  EXPECT_EQ(event.length, 4 + event.text.size() + 1);
}

// The record and the line come from one evaluation of each argument: a side effect in an
// argument happens once, and both show the same value.
TEST_F(TraceTest, EachArgumentIsEvaluatedOnceForRecordAndLine) {
  const uint32_t elem = dbg_elem_create("once");
  dbg_elem_flags_set(elem, 1);
  acfg_trcmux_dbg_elem_set(elem);
  int calls = 0;
  testing::internal::CaptureStderr();
  acfg_trace("ACFG: call %d", ++calls);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "acfg: ACFG: call 1\n");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last_event().text, "ACFG: call 1");
}

TEST_F(TraceTest, LongTextIsCutInTheHistoryOnly) {
  const uint32_t elem = dbg_elem_create("long");
  acfg_trcmux_dbg_elem_set(elem);
  const std::string long_text(600, 'x');
  acfg_trace("%s", long_text.c_str());
  const HistText event = last_event();
  // Of the 600 characters 511 are kept, and the record is then 4 + 511 + 1 = 516 bytes long, NUL
  // included.
  EXPECT_EQ(event.text, long_text.substr(0, 511));
  EXPECT_EQ(event.length, 516u);
}

TEST_F(TraceTest, OutsideTextIsNeverAFormat) {
  const uint32_t elem = dbg_elem_create("fmt");
  dbg_elem_flags_set(elem, 1);
  acfg_trcmux_dbg_elem_set(elem);
  testing::internal::CaptureStderr();
  // The percent signs arrive inside an argument and must come out unchanged in both places. If the
  // finished text were used as a format again, %n would write through an argument that was never
  // passed.
  acfg_trace("ACFG: key:%s", "%s%n%x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "acfg: ACFG: key:%s%n%x\n");
  EXPECT_EQ(last_event().text, "ACFG: key:%s%n%x");
}

// The printer's texts through the library's sink, and the header it asked the debug
// facility for, per event.
TEST(HistPrintEvent, PrintsTheHeaderThenTheTextByEvent) {
  struct Case {
    const char *text;
    uint32_t event_id;
    int result;
    const char *header;
    const char *printed;
  };
  const Case cases[] = {
      {nullptr, ACFG_TRACE_EVENT, 1, "", "NULL buffer pointer\n"},
      {"text", ACFG_TRACE_EVENT, 0, "[5 1 3 4] E_ACFG_MSG", "Unknown Event\n"},
      {"hello", 0x510000u, 0, "[5 1 3 4] E_ACFG_MSG", "  [hello]"},
      {"hello", 0x80510000u, 0, "[5 1 3 4] E_ACFG_MSG", "  [hello]"},  // top bit ignored
      {"x", 0x510001u, 0, "[5 1 3 4] ?", "Unknown Event\n"},           // no name for index 1
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.event_id);
    // A case that prints no header has to compare with an empty string, not with the header left
    // by the case before it.
    g_header.clear();
    const acfg_test::DiagCapture diag;
    EXPECT_EQ(acfg_hist_print_event(c.text, 1, c.event_id, 3, 4, 5), c.result);
    EXPECT_EQ(g_header, c.header);
    EXPECT_EQ(diag.out(), c.printed);
    EXPECT_EQ(diag.err(), "");
  }
}

}  // namespace
