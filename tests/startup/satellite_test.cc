// The per-satellite split, on real files in a temporary directory.
//
// The test program defines syslog() to collect the messages, and dbg_hist_check() to let
// the history record the traces of the split's own debug element.
#include <stdarg.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acfg/startup.h"
#include "platform/dbg.h"
#include "startup/temp_dir.h"
#include "support/traces.h"

namespace {

// Feeds configurations to the library's per-satellite split and checks the returned status, the
// exact bytes of the files made, the syslog messages and the history traces. The fixture's split()
// writes the source into a temporary directory and calls the library, and zeb_file() names the
// output to read back. Messages reach the tests through the syslog functions defined here, which
// append to g_syslog, and traces through the history that dbg_hist_check() opens for one element.
// Both stores outlive a test, so they must be cleared before a test or a case that counts or
// compares them.
constexpr uint32_t kZebDbgElem = 100;

// The defaulted equality lets a whole list be compared in one EXPECT_EQ, which then checks number,
// order, priority and text together.
struct LogLine {
  int priority;
  std::string text;
  bool operator==(const LogLine &) const = default;
};
// Global because syslog() has no context argument through which a fixture could be reached.
std::vector<LogLine> g_syslog;

}  // namespace

namespace {

// The 0 in the attribute says that the arguments come as a va_list, so the compiler checks the
// format string alone.
__attribute__((format(printf, 2, 0))) void syslog_keep(int priority, const char *format,
                                                       va_list args) {
  // A longer message is cut to 8191 characters; vsnprintf still ends it with a NUL.
  char text[8192];
  std::vsnprintf(text, sizeof text, format, args);
  g_syslog.push_back({priority, text});
}

}  // namespace

// The library calls syslog(), or __syslog_chk() where it is built with fortified calls.
extern "C" __attribute__((visibility("default"))) void syslog(int priority, const char *format,
                                                              ...) {
  va_list args;
  va_start(args, format);
  syslog_keep(priority, format, args);
  va_end(args);
}

// The unnamed int is the fortify flag, which moves the format to third place. Default visibility
// keeps the symbol visible to a shared library even when the test is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) void __syslog_chk(int priority, int,
                                                                    const char *format, ...) {
  va_list args;
  va_start(args, format);
  syslog_keep(priority, format, args);
  va_end(args);
}

// The first argument is ignored, so 100 is let through whatever it holds. zeb_traces() reads the
// same element, so the two must stay in step.
extern "C" __attribute__((visibility("default"))) int dbg_hist_check(uint32_t, uint32_t elem) {
  return elem == kZebDbgElem ? 0 : 1;
}

namespace {

using acfg_test::file_exists;
using acfg_test::read_file;
using acfg_test::TempDir;
using acfg_test::write_file;

// The texts of the history records of the split's debug element, oldest first.
std::vector<std::string> zeb_traces() {
  return acfg_test::traces_of(kZebDbgElem);
}

// GoogleTest builds a new fixture object for each test, so each one gets its own directory.
class SatelliteTest : public testing::Test {
 protected:
  void SetUp() override {
    g_syslog.clear();
    dbg_hist_clear();
  }

  // Spells the name out instead of asking acfg_get_zeb_config_uri(), so the split's choice of file
  // name is checked independently.
  std::string zeb_file(int zeb_id) const {
    return dir / ("zeb_id_" + std::to_string(zeb_id) + ".cfg");
  }

  // The source is replaced on each call but the output directory stays the same within a test,
  // which is what the append checks build on.
  uint32_t split(int zeb_id, const std::string &source, int mode = ACFG_ZEB_WRITE_TRUNCATE) {
    write_file(src, source);
    return acfg_parse_zeb_config(zeb_id, src.c_str(), dir.path().c_str(), mode);
  }

  // Must stay declared before src, which is initialised from it: members are initialised in order
  // of declaration.
  TempDir dir;
  const std::string src = dir / "running.cfg";
};

// ---- acfg_get_zeb_config_uri --------------------------------------------------------

TEST(ZebConfigUri, NamesTheFileOfAValidSatelliteOnly) {
  struct Case {
    int zeb_id;
    const char *dir;
    const char *expected;  // null: no name
  };
  // The valid range is 101 to 199; both ends are tried, and the number just outside each.
  const Case cases[] = {
      {101, "/cfg", "/cfg/zeb_id_101.cfg"},
      {199, "/cfg", "/cfg/zeb_id_199.cfg"},
      {100, "/cfg", nullptr},
      {200, "/cfg", nullptr},
      {-101, "/cfg", nullptr},
      {101, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.zeb_id);
    const char *uri = acfg_get_zeb_config_uri(c.zeb_id, c.dir);
    if (c.expected == nullptr)
      EXPECT_EQ(uri, nullptr);
    else
      EXPECT_STREQ(uri, c.expected);
  }
}

// "/zeb_id_101.cfg" is 15 characters: a directory of 4080 fills the 4096-byte buffer.
TEST(ZebConfigUri, RefusesANameThatWouldBeCut) {
  const std::string fits(4080, 'd');
  const char *uri = acfg_get_zeb_config_uri(101, fits.c_str());
  ASSERT_NE(uri, nullptr);
  EXPECT_EQ(std::string(uri), fits + "/zeb_id_101.cfg");
  // 4080 + 15 characters and the closing NUL make 4096 bytes. One more directory character needs
  // 4097, and the result is null rather than a shortened name.
  EXPECT_EQ(acfg_get_zeb_config_uri(101, (fits + "d").c_str()), nullptr);
}

// The buffer is the library's export; the test reaches it only through the export.
TEST(IntfName, IsAnExportedBufferOfSixtyFourBytes) {
  static_assert(sizeof intf_name == 64);
  // The name has 15 characters and the limit is 63, so strncpy pads with 48 zero bytes and the
  // text is terminated.
  std::strncpy(intf_name, "Ethernet101/1/1", sizeof intf_name - 1);
  EXPECT_STREQ(intf_name, "Ethernet101/1/1");
}

// ---- acfg_parse_zeb_config ----------------------------------------------------------

TEST_F(SatelliteTest, CopiesTheSatellitesInterfaceSections) {
  // A line naming Ethernet101/1/ starts a section even when it does not begin with "interface", as
  // the channel-group line shows; "101/1/" alone does not. Indented lines belong to the section
  // before them, or are dropped when there is none.
  const std::string source =
      "hostname sw1\n"
      "  indented, outside any section\n"
      "feature 101/1/ without the word\n"
      "interface Ethernet101/1/1\n"
      "  description uplink\n"
      "  no shutdown\n"
      "\n"
      "interface Ethernet1/1\n"
      "  description parent port\n"
      "interface Ethernet102/1/1\n"
      "  description other satellite\n"
      "interface Ethernet101/1/2\n"
      "interface Ethernet101/1/3\n"
      "  switchport\n"
      "channel-group on Ethernet101/1/3\n"
      "router bgp 1\n"
      "interface Ethernet101/1/4\n"
      "  mtu 9216";
  EXPECT_EQ(split(101, source), 0u);
  // One empty line is written where a section is followed by something foreign or by the end of
  // the source, and none between neighbouring sections of the same satellite. At the end, that
  // newline completes "  mtu 9216", which had none of its own.
  EXPECT_EQ(read_file(zeb_file(101)),
            "interface Ethernet101/1/1\n"
            "  description uplink\n"
            "  no shutdown\n"
            "\n"
            "interface Ethernet101/1/2\n"
            "interface Ethernet101/1/3\n"
            "  switchport\n"
            "channel-group on Ethernet101/1/3\n"
            "\n"
            "interface Ethernet101/1/4\n"
            "  mtu 9216\n");
  EXPECT_TRUE(g_syslog.empty());
}

TEST_F(SatelliteTest, WithoutASectionNoFileIsMade) {
  // The only section belongs to 101. Status 0 with no file therefore means that 150 had nothing to
  // copy, not that something failed.
  EXPECT_EQ(split(150, "interface Ethernet101/1/1\n  shutdown\n"), 0u);
  EXPECT_FALSE(file_exists(zeb_file(150)));
  // No file is opened, so even a write mode that could not open one does no harm.
  EXPECT_EQ(split(150, "interface Ethernet101/1/1\n", 7), 0u);
}

TEST_F(SatelliteTest, WriteModeTruncatesOrAppends) {
  const std::string section = "interface Ethernet101/1/1\n  shutdown\n";
  // The extra newline is the empty line that closes a section at the end of the source.
  const std::string written = section + "\n";
  write_file(zeb_file(101), "earlier\n");
  EXPECT_EQ(split(101, section, ACFG_ZEB_WRITE_APPEND), 0u);
  EXPECT_EQ(read_file(zeb_file(101)), "earlier\n" + written);
  EXPECT_EQ(split(101, section, ACFG_ZEB_WRITE_APPEND), 0u);
  EXPECT_EQ(read_file(zeb_file(101)), "earlier\n" + written + written);
  // Truncation comes last, when the file holds three pieces, so any leftover would show.
  EXPECT_EQ(split(101, section, ACFG_ZEB_WRITE_TRUNCATE), 0u);
  EXPECT_EQ(read_file(zeb_file(101)), written);
}

// Lines longer than the 4096-byte line buffer are read in pieces; each line is kept or
// dropped whole, and its later pieces are never taken for lines of their own.
TEST_F(SatelliteTest, LongLinesAreKeptOrDroppedWhole) {
  const std::string long_description = "  description " + std::string(5000, 'x') + "\n";
  // 2 + 4093 characters fill a piece of 4095, leaving the newline alone in the next one. Taken for
  // an empty line, it would end the section and lose the "mtu 1500" after it.
  const std::string exactly_one_piece = "  " + std::string(4093, 'y') + "\n";  // 4095 + newline
  // The second piece begins with blanks and names a satellite 101 interface, so it would be copied
  // if it were judged apart from the 4095 characters before it.
  const std::string long_dropped =
      std::string(4095, 'z') + "  interface Ethernet101/1/9 from the same line\n";
  const std::string source = "interface Ethernet101/1/1\n" + long_description + exactly_one_piece +
                             "  mtu 1500\n" + long_dropped + "  after the dropped line\n" +
                             "interface Ethernet101/1/2\n" + std::string(9000, 'w') + "\n";
  EXPECT_EQ(split(101, source), 0u);
  EXPECT_EQ(read_file(zeb_file(101)), "interface Ethernet101/1/1\n" + long_description +
                                          exactly_one_piece + "  mtu 1500\n\n" +
                                          "interface Ethernet101/1/2\n\n");
}

// A line with a NUL byte is refused whole, and the line after it stays a line of its own.
TEST_F(SatelliteTest, ALineWithANulByteIsRefusedAndNeverGluedToTheNext) {
  using namespace std::string_literals;
  // 14 + 5000 characters put the NUL in the second piece. By then the first 4095 characters are
  // already kept, so the expected text has them, closed by a newline.
  const std::string long_line = "  description " + std::string(5000, 'x');
  struct Case {
    const char *what;
    // A std::string built from an s literal, since a plain character pointer would end at the
    // first NUL.
    std::string source;
    std::string expected;  // empty: no satellite file
  } cases[] = {
      {"a section start with a NUL", "interface Ethernet101/1/1\0junk\nhostname leak\n"s, ""},
      {"a NUL line inside a section",
       "interface Ethernet101/1/1\n  speed 10\0  x\n  mtu 9000\nhostname h\n"s,
       "interface Ethernet101/1/1\n  mtu 9000\n\n"},
      {"a NUL at a line's start",
       "interface Ethernet101/1/1\n\0interface Ethernet101/1/2\n  mtu 9000\n"s,
       "interface Ethernet101/1/1\n  mtu 9000\n\n"},
      {"a NUL past the first piece of a long line",
       "interface Ethernet101/1/1\n"s + long_line + "\0rest\n  mtu 9000\nhostname h\n"s,
       "interface Ethernet101/1/1\n"s + long_line.substr(0, 4095) + "\n  mtu 9000\n\n"},
  };
  for (const Case &c : cases) {
    // A file left by the case before would make a case that expects none fail.
    std::remove(zeb_file(101).c_str());
    EXPECT_EQ(split(101, c.source), 0u) << c.what;
    if (c.expected.empty())
      EXPECT_FALSE(file_exists(zeb_file(101))) << c.what << ": " << read_file(zeb_file(101));
    else
      EXPECT_EQ(read_file(zeb_file(101)), c.expected) << c.what;
  }
}

// Association numbers read alike on both ABIs: one beyond a 32-bit int names no satellite.
TEST_F(SatelliteTest, AssociationNumbersAreReadWithOverflowChecks) {
  using namespace std::string_literals;
  // 4294967397 is 4294967296 + 101 and -4294967195 is 101 - 4294967296, so plain narrowing to 32
  // bits would turn both into 101. Likewise 4294967446 would become 150.
  struct Case {
    std::string associations;
    // In ascending order, because the loop below looks for 101, 120 and 150 in turn.
    std::vector<int> split;
  } cases[] = {
      {"  zeb associate 4294967397\n", {}},  // 101 in its low 32 bits
      {"  zeb associate 2147483648\n", {}},
      {"  zeb associate -4294967195\n", {}},
      {"  zeb associate 99999999999999999999999\n", {}},
      {"  zeb associate 120\n  zeb associate 4294967446\n  zeb associate x\n", {120}},
      {"  zeb associate 150\n  zeb associate x\n", {150}},
      {"zeb associate 120\n", {120}},  // the pattern's blanks match none too
      {"  zeb associate +101\n\t zeb associate  150\n", {101, 150}},
      {"  zeb associate 101\0\n"s, {}},  // a refused line
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.associations);
    TempDir out;
    // Sections for all three satellites are present in every case, so which files appear depends
    // on the association lines alone.
    write_file(src, c.associations +
                        "interface Ethernet101/1/1\ninterface Ethernet120/1/1\n"
                        "interface Ethernet150/1/1\n");
    EXPECT_EQ(acfg_parse_all_zeb_config(src.c_str(), out.path().c_str(), 1), 0u);
    std::vector<int> split;
    for (const int zeb : {101, 120, 150})
      if (file_exists(out / ("zeb_id_" + std::to_string(zeb) + ".cfg"))) split.push_back(zeb);
    EXPECT_EQ(split, c.split);
  }
}

TEST_F(SatelliteTest, RefusesRelativeOrMissingPathsWithoutOpeningAnything) {
  write_file(src, "interface Ethernet101/1/1\n");
  // Named strings, because the table keeps only their c_str() pointers.
  const std::string relative_src = "running.cfg";
  const std::string relative_dir = "out";
  struct Case {
    const char *src;
    const char *dir;
  };
  const Case cases[] = {{relative_src.c_str(), dir.path().c_str()},
                        {src.c_str(), relative_dir.c_str()},
                        {nullptr, dir.path().c_str()},
                        {src.c_str(), nullptr}};
  for (const Case &c : cases) {
    EXPECT_EQ(acfg_parse_zeb_config(101, c.src, c.dir, ACFG_ZEB_WRITE_TRUNCATE), ACFG_E_INVALID);
    EXPECT_EQ(acfg_parse_all_zeb_config(c.src, c.dir, ACFG_ZEB_WRITE_TRUNCATE), ACFG_E_INVALID);
  }
  // An absent source is logged, as the next test shows, so silence here means that the path itself
  // was refused.
  EXPECT_TRUE(g_syslog.empty());
  EXPECT_FALSE(file_exists(zeb_file(101)));
}

TEST_F(SatelliteTest, AMissingSourceIsLogged) {
  const std::string missing = dir / "missing.cfg";
  EXPECT_EQ(acfg_parse_zeb_config(101, missing.c_str(), dir.path().c_str(), 1), ACFG_E_INVALID);
  // The path is absolute and so gets past the silent refusal. The message is compared to the
  // letter, including 1502 and the newlines at both ends.
  EXPECT_EQ(g_syslog,
            (std::vector<LogLine>{{LOG_CRIT, "\nacfg_parse_zeb_config() 1502 : source_file " +
                                                 missing + " is not valid\n"}}));
  EXPECT_EQ(acfg_parse_all_zeb_config(missing.c_str(), dir.path().c_str(), 1), ACFG_E_INVALID);
}

TEST_F(SatelliteTest, AnInvalidSatelliteNumberFails) {
  // There is a matching section to copy, so only the number, one past the range, can cause the
  // failure.
  EXPECT_EQ(split(200, "interface Ethernet200/1/1\n"), ACFG_E_INVALID);
  EXPECT_FALSE(file_exists(zeb_file(200)));
}

TEST_F(SatelliteTest, ASatelliteFileThatWillNotOpenIsTracedAndLogged) {
  // A directory in the output's place makes opening for writing fail with EISDIR, even for root,
  // whom file permissions would not stop.
  ASSERT_EQ(mkdir(zeb_file(101).c_str(), 0700), 0);
  EXPECT_EQ(split(101, "interface Ethernet101/1/1\n"), ACFG_E_INVALID);
  const std::string error = std::to_string(EISDIR) + "(" + std::strerror(EISDIR) + ")";
  EXPECT_EQ(g_syslog,
            (std::vector<LogLine>{{LOG_CRIT, "\nUnable to open output cfg file " + zeb_file(101) +
                                                 " for zeb 101 errno " + error + "\n"}}));
  // Unlike the syslog text, the trace carries the process id, leaves out the file name and ends in
  // two newlines.
  EXPECT_EQ(zeb_traces(),
            std::vector<std::string>{"acfg_parse_zeb_config : 1530 : " + std::to_string(getpid()) +
                                     " \nUnable to open output cfg file for zeb 101 errno " +
                                     error + "\n\n"});

  // Without this the message from 101 would still be there and the count below would be 2.
  g_syslog.clear();
  EXPECT_EQ(split(102, "interface Ethernet102/1/1\n", 3), ACFG_E_INVALID);  // no such mode
  EXPECT_EQ(g_syslog.size(), 1u);
  EXPECT_FALSE(file_exists(zeb_file(102)));
}

TEST_F(SatelliteTest, AFileThatCannotBeWrittenFails) {
  // /dev/full opens normally but fails writes with ENOSPC. With buffered output that shows only at
  // the flush or close, so a successful open is not enough for status 0.
  ASSERT_EQ(symlink("/dev/full", zeb_file(101).c_str()), 0);
  EXPECT_EQ(split(101, "interface Ethernet101/1/1\n  shutdown\n"), ACFG_E_INVALID);
}

// ---- acfg_parse_all_zeb_config ------------------------------------------------------

TEST_F(SatelliteTest, SplitsForEveryAssociatedSatellite) {
  // The unreadable and out-of-range entries stand before and between the good ones, so reading has
  // to go on past them.
  write_file(src,
             "  zeb associate unreadable\n"
             "  zeb associate 150\n"
             "  zeb associate 99\n"
             "  zeb associate 200\n"
             "  zeb associate 101\n"
             "interface Ethernet101/1/1\n"
             "  shutdown\n"
             "interface Ethernet150/1/1\n"
             "  mtu 9216\n"
             "interface Ethernet160/1/1\n");
  EXPECT_EQ(acfg_parse_all_zeb_config(src.c_str(), dir.path().c_str(), 1), 0u);
  EXPECT_EQ(read_file(zeb_file(101)), "interface Ethernet101/1/1\n  shutdown\n\n");
  EXPECT_EQ(read_file(zeb_file(150)), "interface Ethernet150/1/1\n  mtu 9216\n\n");
  EXPECT_FALSE(file_exists(zeb_file(160)));  // not associated
  // A split that fails for an associated satellite leaves a trace, so an empty history shows that
  // 99 and 200 were passed over rather than tried.
  EXPECT_TRUE(zeb_traces().empty());

  write_file(src, "interface Ethernet101/1/1\n");
  EXPECT_EQ(acfg_parse_all_zeb_config(src.c_str(), dir.path().c_str(), 1), 0u);  // none associated
}

// A failing satellite does not stop the others; the last one's status is the result.
TEST_F(SatelliteTest, GoesOnPastAFailingSatellite) {
  struct Case {
    int failing;
    uint32_t expected;
  };
  // 150 is handled last. If 101 fails, the 0 from 150 replaces its status; if 150 fails,
  // ACFG_E_INVALID remains.
  const Case cases[] = {{101, 0}, {150, ACFG_E_INVALID}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.failing);
    TempDir out;
    // SetUp() runs once per test, not per case, and exactly two traces are expected below.
    dbg_hist_clear();
    const std::string blocked = out / ("zeb_id_" + std::to_string(c.failing) + ".cfg");
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    write_file(src,
               "  zeb associate 101\n  zeb associate 150\n"
               "interface Ethernet101/1/1\ninterface Ethernet150/1/1\n");
    EXPECT_EQ(acfg_parse_all_zeb_config(src.c_str(), out.path().c_str(), 1), c.expected);
    const int other = c.failing == 101 ? 150 : 101;
    EXPECT_EQ(read_file(out / ("zeb_id_" + std::to_string(other) + ".cfg")),
              "interface Ethernet" + std::to_string(other) + "/1/1\n\n");
    const std::vector<std::string> traces = zeb_traces();
    // ASSERT stops the test before traces[1] is read from a shorter list. The first trace comes
    // from the failed open, the second from the loop over the satellites.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1], "acfg_parse_all_zeb_config : 1618 : " + std::to_string(getpid()) +
                             " \nError parsing config for zeb " + std::to_string(c.failing) +
                             "\n\n");
  }
}

}  // namespace
