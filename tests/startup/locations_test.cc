// Configuration locations from requests, process records and the caller's parts.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acfg/startup.h"
#include "platform/msg.h"
#include "support/msg_ptr.h"
#include "support/traces.h"

namespace {

using Message = acfg_test::MsgPtr;

// A request whose startup_dir and cmdline fields hold the given bytes (not necessarily
// terminated), cut to size bytes of payload.
Message request(const std::string &startup_dir, const std::string &cmdline = "",
                std::size_t size = sizeof(acfg_req_payload)) {
  // The payload starts zero-filled at full structure size, so any field bytes after a shorter
  // string read as its terminator. The size argument trims only what msg_create is told to take,
  // which lets a test end the payload in the middle of a field; it must not exceed
  // sizeof(acfg_req_payload), since the vector holds no more.
  std::vector<unsigned char> payload(sizeof(acfg_req_payload), 0);
  auto *fields = reinterpret_cast<acfg_req_payload *>(payload.data());
  // The copy stops at the field's size and adds no terminator. A string as long as the field or
  // longer therefore leaves it unterminated, which the length tests depend on.
  std::memcpy(fields->startup_dir, startup_dir.data(),
              std::min(startup_dir.size(), sizeof fields->startup_dir));
  std::memcpy(fields->cmdline, cmdline.data(), std::min(cmdline.size(), sizeof fields->cmdline));
  return Message(msg_create(ACFG_OPC_REQUEST, 1, payload.data(), static_cast<uint32_t>(size)));
}

// The suffix is appended without normalising the directory: a trailing slash stays, so "/cfg/"
// gives "/cfg//bin", and an empty directory gives "/bin".
TEST(Locations, UrisHangOffTheRequestsStartupDirectory) {
  const struct {
    const char *dir, *bin, *debug, *boot;
  } cases[] = {
      {"/cfg", "/cfg/bin", "/cfg/debug", "/cfg/boot"},
      {"/cfg/", "/cfg//bin", "/cfg//debug", "/cfg//boot"},
      {"", "/bin", "/debug", "/boot"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dir);
    const Message msg = request(c.dir);
    EXPECT_STREQ(acfg_startup_cfg_uri_prefix_get(msg.get()), c.bin);
    EXPECT_STREQ(acfg_startup_debug_cfg_uri_prefix_get(msg.get()), c.debug);
    EXPECT_STREQ(acfg_startup_boot_cfg_uri_prefix_get(msg.get()), c.boot);
  }
}

// A second call to the same getter overwrites the text the first one returned, so a caller must
// copy a result it wants to keep. The debug getter has a buffer of its own, so calling it leaves
// the text behind a alone.
TEST(Locations, EachGetterReusesItsOneBuffer) {
  const Message first = request("/one");
  const Message second = request("/two");
  char *a = acfg_startup_cfg_uri_prefix_get(first.get());
  char *b = acfg_startup_cfg_uri_prefix_get(second.get());
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, "/two/bin");
  EXPECT_NE(acfg_startup_debug_cfg_uri_prefix_get(first.get()), a);
  EXPECT_STREQ(a, "/two/bin");
}

// A directory that fills its field, terminated or not, gives a result cut to 255
// characters and read no further than the field.
TEST(Locations, LongDirectoriesAreCutAtTheBuffer) {
  // At 250 the 6 characters of "/debug" make 256, so just the final "g" is lost. At 255 the suffix
  // is lost entirely, and at 256 one character of the directory goes too.
  for (const std::size_t length : {250u, 255u, 256u}) {
    SCOPED_TRACE(length);
    const std::string dir(length, 'd');
    const Message msg = request(dir);
    const std::string expected = (dir.substr(0, 256) + "/debug").substr(0, 255);
    EXPECT_EQ(std::string(acfg_startup_debug_cfg_uri_prefix_get(msg.get())), expected);
  }
}

TEST(Locations, CommandLineIsReadWithinItsField) {
  // The temporary message lives until the end of the full expression, so the returned text is
  // compared while its request still exists.
  EXPECT_STREQ(acfg_cmdline_get(request("/cfg", "show running-config").get()),
               "show running-config");
  const std::string full(256, 'c');  // no terminator in the field
  EXPECT_EQ(std::string(acfg_cmdline_get(request("/cfg", full).get())), full.substr(0, 255));
  // The payload ends right after the unterminated field.
  const std::size_t end_of_cmdline = offsetof(acfg_req_payload, cmdline) + 256;
  EXPECT_EQ(std::string(acfg_cmdline_get(request("/cfg", full, end_of_cmdline).get())),
            full.substr(0, 255));
}

// A field counts only if the payload covers all of it; a partly present one gives an empty string,
// not its first bytes.
TEST(Locations, FieldsAShortPayloadDoesNotHoldWholeReadAsEmpty) {
  // Ten bytes of the command line, "show runni", are inside the payload, yet the getter returns
  // "". The startup directory is still whole, so its URI is unaffected.
  const std::size_t in_cmdline = offsetof(acfg_req_payload, cmdline) + 10;
  const Message cut = request("/cfg", "show running-config", in_cmdline);
  EXPECT_STREQ(acfg_cmdline_get(cut.get()), "");
  EXPECT_STREQ(acfg_startup_cfg_uri_prefix_get(cut.get()), "/cfg/bin");

  // The four bytes of "/cfg" are all present, but the field itself is cut, so the directory reads
  // as empty and just the suffix remains.
  const Message cut_dir = request("/cfg", "", offsetof(acfg_req_payload, startup_dir) + 4);
  EXPECT_STREQ(acfg_startup_cfg_uri_prefix_get(cut_dir.get()), "/bin");
  const Message empty(msg_create(ACFG_OPC_REQUEST, 1, nullptr, 0));
  EXPECT_STREQ(acfg_startup_boot_cfg_uri_prefix_get(empty.get()), "/boot");
  EXPECT_STREQ(acfg_cmdline_get(nullptr), "");
}

TEST(Locations, ProcessRecordDirectory) {
  // The record is laid out as raw bytes at the ACFG_PINFO offsets. The zero fill supplies the
  // terminator for the directory and clears whatever follows it.
  std::vector<unsigned char> pinfo(ACFG_PINFO_FLAGS_OFFSET + 4, 0);
  std::strcpy(reinterpret_cast<char *>(pinfo.data()) + ACFG_PINFO_DIR_OFFSET, "/proc/cfg");
  const auto *record = reinterpret_cast<const acfg_pinfo *>(pinfo.data());
  EXPECT_STREQ(acfg_pinfo_startup_cfg_uri_prefix_get(record), "/proc/cfg/bin");

  // With 300 bytes and no terminator among them, the result is cut at 255 characters, which leaves
  // no room for "/bin".
  std::memset(pinfo.data() + ACFG_PINFO_DIR_OFFSET, 'p', 300);
  EXPECT_EQ(std::string(acfg_pinfo_startup_cfg_uri_prefix_get(record)), std::string(255, 'p'));
}

// The result is prefix, one slash, then middle and suffix joined directly. A null part counts as
// empty but the slash stays, so null, "b", null gives "/b".
TEST(Locations, UriComplete) {
  const struct {
    const char *prefix, *middle, *suffix, *expected;
  } cases[] = {
      {"a", nullptr, ".cfg", "a/.cfg"},
      {"a", "b", "c", "a/bc"},
      {"/cfg/bin", "vlan", ".cfg", "/cfg/bin/vlan.cfg"},
      {nullptr, "b", nullptr, "/b"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(acfg_uri_complete(c.prefix, c.middle, c.suffix), c.expected);

  // The whole would be 200 + 1 + 100 + 4 = 305 characters. The cut at 255 keeps the prefix, the
  // slash and 54 characters of the middle, so the suffix is absent from the expected text.
  const std::string prefix(200, 'p'), middle(100, 'm');
  EXPECT_EQ(std::string(acfg_uri_complete(prefix.c_str(), middle.c_str(), ".cfg")),
            (prefix + "/" + middle).substr(0, 255));
}

TEST(Locations, FixedDirectories) {
  EXPECT_STREQ(acfg_startup_cfg_linux_dir_get(), "/tmp/acfg-linux");
  EXPECT_STREQ(acfg_startup_cfg_bin_dir_get(), "");
}

// Each getter records its result under the service's debug element.
TEST(Locations, GettersTraceTheirResults) {
  ASSERT_NE(acfg_test::trace_start(), 0u);
  const Message msg = request("/cfg", "copy run start");
  acfg_cmdline_get(msg.get());
  acfg_startup_cfg_uri_prefix_get(msg.get());
  acfg_startup_debug_cfg_uri_prefix_get(msg.get());
  acfg_startup_boot_cfg_uri_prefix_get(msg.get());
  acfg_startup_cfg_linux_dir_get();
  acfg_uri_complete("a", "b", "c");
  acfg_test::trace_stop();

  // Records come back in call order as a label, a colon and the value. Six calls give five
  // records, because acfg_uri_complete leaves none.
  EXPECT_EQ(acfg_test::traces(),
            (std::vector<std::string>{"User command line:copy run start", "Startup URI:/cfg/bin",
                                      "Debug URI:/cfg/debug", "Boot URI:/cfg/boot",
                                      "Linux dir:/tmp/acfg-linux"}));
}

}  // namespace
