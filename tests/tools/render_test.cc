// Rendering command messages that another process sent, through the command-line library.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cli.h"
#include "render.h"

namespace {

// A command message as a service sends it: the message header with its length, type and
// unlocalised magic word, then one record per command.
std::vector<uint8_t> message_of(const std::vector<std::pair<uint32_t, std::string>> &commands) {
  // Space for the header is reserved first and filled last, because its length word is known only
  // after the records are appended.
  std::vector<uint8_t> m(CLI_MSG_HDR_LEN);
  for (const auto &[depth, text] : commands) {
    // Length word, depth word, text and its NUL, rounded up to a multiple of four: "bpduguard"
    // needs 8 + 9 + 1 = 18 bytes and takes 20. The padding stays zero.
    uint32_t rec_len = static_cast<uint32_t>((8 + text.size() + 1 + 3) / 4 * 4);
    std::vector<uint8_t> record(rec_len);
    std::memcpy(record.data(), &rec_len, 4);
    std::memcpy(record.data() + 4, &depth, 4);
    std::memcpy(record.data() + 8, text.c_str(), text.size() + 1);
    m.insert(m.end(), record.begin(), record.end());
  }
  cli_msg_hdr header{};
  // The length counts the header as well as the records.
  header.length = static_cast<uint32_t>(m.size());
  header.type = CLI_MSG_TYPE_RSP;
  header.frag_count = 1;
  header.magic = CLI_MAGIC;
  std::memcpy(m.data(), &header, sizeof header);
  return m;
}

const std::vector<std::pair<uint32_t, std::string>> commands = {
    {0, "switchport mode trunk"}, {0, "spanning-tree port type edge"}, {1, "bpduguard"}};

TEST(RenderMessage, GivesTheShowRunningText) {
  EXPECT_EQ(acfgctl::render_message(message_of(commands)),
            "switchport mode trunk\nspanning-tree port type edge\n  bpduguard\n");
  // A header without records is a valid message with empty text, which differs from the nullopt of
  // a refusal.
  EXPECT_EQ(acfgctl::render_message(message_of({})), "");
}

// One named change, made in place to a message that was good before it.
struct Damage {
  const char *name;
  std::function<void(std::vector<uint8_t> &)> change;
};

// GoogleTest finds this by argument type and prints the name; otherwise it would dump the bytes of
// the struct.
void PrintTo(const Damage &d, std::ostream *os) {
  *os << d.name;
}

class RenderMessageRefuses : public testing::TestWithParam<Damage> {};

// Each case damages a fresh copy of a message that the test above renders, so a refusal can only
// come from that one change.
TEST_P(RenderMessageRefuses, WithoutReadingPastTheMessage) {
  std::vector<uint8_t> m = message_of(commands);
  GetParam().change(m);
  EXPECT_EQ(acfgctl::render_message(m), std::nullopt);
}

// Writes in host byte order, as message_of does. The caller must keep at + 4 within the vector,
// since nothing checks it here.
void set_word(std::vector<uint8_t> &m, std::size_t at, uint32_t v) {
  std::memcpy(&m[at], &v, 4);
}

// Cut leaves the header's length four bytes above what remains, and LengthWordClaimsMore raises
// that word by 64 instead. RecordPastTheEnd overwrites the first record's length, which directly
// follows the header. The names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderMessageRefuses,
    testing::Values(Damage{"Cut", [](std::vector<uint8_t> &m) { m.resize(m.size() - 4); }},
                    Damage{"ShorterThanAHeader",
                           [](std::vector<uint8_t> &m) { m.resize(CLI_MSG_HDR_LEN - 1); }},
                    Damage{"LengthWordClaimsMore",
                           [](std::vector<uint8_t> &m) {
                             set_word(m, 4, static_cast<uint32_t>(m.size()) + 64);
                           }},
                    Damage{"SwappedMagic",
                           [](std::vector<uint8_t> &m) { set_word(m, 60, 0xCDAB0100u); }},
                    Damage{"RecordPastTheEnd",
                           [](std::vector<uint8_t> &m) { set_word(m, CLI_MSG_HDR_LEN, 4096); }}),
    [](const testing::TestParamInfo<Damage> &param) { return std::string(param.param.name); });

}  // namespace
