// Rollback requests as they reach the peer, their refusals, and the decoding of replies.
#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chkpt/chkpt_fixture.h"

namespace chkpt_test {
namespace {

template <size_t N>
void set_text(char (&field)[N], const std::string &text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

acfg_rollback_info rollback_info() {
  acfg_rollback_info info;
  std::memset(&info, 0, sizeof info);
  set_text(info.first, "cp1");
  info.value = 5;
  info.peer_words[0] = 0x11223344u;  // not read, but sent
  info.peer_words[1] = 0x55u;
  return info;
}

acfg_rollback_files_info files_info() {
  acfg_rollback_files_info info;
  std::memset(&info, 0, sizeof info);
  set_text(info.first, "a");
  set_text(info.second, "b");
  set_text(info.third, "c");
  info.peer_words[3] = 0xABCDu;
  return info;
}

acfg_rollback_by_file_info by_file_info(uint32_t flags = 0) {
  acfg_rollback_by_file_info info;
  std::memset(&info, 0, sizeof info);
  set_text(info.first, "cp1");
  set_text(info.path1, "/p/one");
  set_text(info.path2, "/p/two");
  info.flags = flags;
  return info;
}

acfg_rollback_cfgfile_info cfgfile_info(const std::string &name = "cp1") {
  acfg_rollback_cfgfile_info info;
  std::memset(&info, 0, sizeof info);
  set_text(info.name, name);
  set_text(info.cfgfile, "/cfg/file");
  info.value5 = 55;
  info.reserved = 0xEEEEu;
  info.flags = 0x3;
  info.value31 = 31;
  return info;
}

using RollbackRequestTest = ChkptTest;

// The bytes the peer received for a request sent as a record, compared with the record.
template <typename Record>
void expect_record_sent(MsgPtr m, uint32_t opcode, const Record &record) {
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(msg_opcode_get(m.get()), opcode);
  ASSERT_EQ(msg_payload_size(m.get()), sizeof record);
  EXPECT_EQ(std::memcmp(msg_payload_get(m.get()), &record, sizeof record), 0);
}

TEST_F(RollbackRequestTest, RecordsAreSentAsTheyAre) {
  const acfg_rollback_info rollback = rollback_info();
  ASSERT_EQ(acfg_send_rollback_req(client_, &rollback, &arg_), 0u);
  expect_record_sent(sent(), ACFG_OPC_ROLLBACK, rollback);

  acfg_rollback_info with_second = rollback_info();
  with_second.flags = 0x10;
  set_text(with_second.second, "cp2");
  ASSERT_EQ(acfg_send_rollback_req(client_, &with_second, &arg_), 0u);
  expect_record_sent(sent(), ACFG_OPC_ROLLBACK, with_second);

  const acfg_rollback_files_info files = files_info();
  ASSERT_EQ(acfg_send_rollback_files_req(client_, &files, &arg_), 0u);
  expect_record_sent(sent(), ACFG_OPC_ROLLBACK_FILES, files);
}

TEST_F(RollbackRequestTest, ByFileSetsItsFlagBitInTheCallersRecord) {
  acfg_rollback_by_file_info info = by_file_info();
  ASSERT_EQ(acfg_send_rollback_by_file_req(client_, &info, &arg_), 0u);
  const auto *bytes = reinterpret_cast<const unsigned char *>(&info);
  const unsigned char flag_bytes[4] = {0x00, 0x00, 0x10, 0x00};  // network order 0x1000
  if (htonl(1) != 1) {  // the byte layout holds on a little-endian host
    EXPECT_EQ(std::memcmp(bytes + 72, flag_bytes, 4), 0);
  }
  EXPECT_EQ(info.flags, htonl(ACFG_ROLLBACK_FLAG_BY_FILE)) << "the bit stays set";
  expect_record_sent(sent(), ACFG_OPC_ROLLBACK_BY_FILE, info);

  acfg_rollback_by_file_info third = by_file_info(0x2000);
  set_text(third.path3, "/p/three");
  ASSERT_EQ(acfg_send_rollback_by_file_req(client_, &third, &arg_), 0u);
  EXPECT_EQ(third.flags, 0x2000u | htonl(ACFG_ROLLBACK_FLAG_BY_FILE));
  expect_record_sent(sent(), ACFG_OPC_ROLLBACK_BY_FILE, third);
}

TEST_F(RollbackRequestTest, RollbackToAFileSendsItsRecordsInOrder) {
  const acfg_rollback_cfgfile_info info = cfgfile_info();
  ASSERT_EQ(acfg_send_rollback_cfgfile_req(client_, &info, &arg_), 0u);
  MsgPtr m = sent();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(msg_opcode_get(m.get()), ACFG_OPC_ROLLBACK_CFGFILE);
  const std::vector<Rec> expected = {
      u32_rec(21, 1),           u32_rec(1, 6), text_rec(28, "/cfg/file"), text_rec(4, "cp1"),
      u32_rec(16, 0xFFFFFFFFu), u32_rec(6, 0), u32_rec(31, 31),           u32_rec(5, 55),
      u32_rec(23, 0x3),
  };
  EXPECT_EQ(records_of(m.get()), expected);

  // With flag 0x10 the byte at offset 32, inside the name, must not be NUL.
  acfg_rollback_cfgfile_info flagged = cfgfile_info(std::string(33, 'n'));
  flagged.flags = 0x10;
  ASSERT_EQ(acfg_send_rollback_cfgfile_req(client_, &flagged, &arg_), 0u);
  m = sent();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(records_of(m.get())[3], text_rec(4, std::string(33, 'n')));
}

TEST_F(RollbackRequestTest, RefusedRequestsSendNothing) {
  auto rollback_with = [this](std::function<void(acfg_rollback_info &)> change) {
    return [this, change] {
      acfg_rollback_info info = rollback_info();
      change(info);
      return acfg_send_rollback_req(client_, &info, &arg_);
    };
  };
  auto files_with = [this](std::function<void(acfg_rollback_files_info &)> change) {
    return [this, change] {
      acfg_rollback_files_info info = files_info();
      change(info);
      return acfg_send_rollback_files_req(client_, &info, &arg_);
    };
  };
  auto by_file_with = [this](std::function<void(acfg_rollback_by_file_info &)> change) {
    return [this, change] {
      acfg_rollback_by_file_info info = by_file_info();
      change(info);
      const acfg_rollback_by_file_info before = info;
      const uint32_t status = acfg_send_rollback_by_file_req(client_, &info, &arg_);
      EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << "the record is unchanged";
      return status;
    };
  };
  auto cfgfile_with = [this](std::function<void(acfg_rollback_cfgfile_info &)> change) {
    return [this, change] {
      acfg_rollback_cfgfile_info info = cfgfile_info();
      change(info);
      return acfg_send_rollback_cfgfile_req(client_, &info, &arg_);
    };
  };
  const acfg_rollback_info rollback = rollback_info();
  const acfg_rollback_files_info files = files_info();
  acfg_rollback_by_file_info by_file = by_file_info();
  const acfg_rollback_cfgfile_info cfgfile = cfgfile_info();
  struct Case {
    const char *what;
    std::function<uint32_t()> request;
    uint32_t expected;
  };
  const Case cases[] = {
      {"rollback, no handle", [&] { return acfg_send_rollback_req(nullptr, &rollback, &arg_); },
       ACFG_E_INVALID},
      {"rollback, no record", [&] { return acfg_send_rollback_req(client_, nullptr, &arg_); },
       ACFG_E_INVALID},
      {"rollback, no arg", [&] { return acfg_send_rollback_req(client_, &rollback, nullptr); },
       ACFG_E_INVALID},
      {"rollback, empty first", rollback_with([](auto &i) { i.first[0] = 0; }), ACFG_E_INVALID},
      {"rollback, flag 0x10 and empty second", rollback_with([](auto &i) { i.flags = 0x10; }),
       ACFG_E_INVALID},
      {"rollback, word 64 is 0", rollback_with([](auto &i) { i.value = 0; }), ACFG_E_INVALID},
      {"files, no handle", [&] { return acfg_send_rollback_files_req(nullptr, &files, &arg_); },
       ACFG_E_INVALID},
      {"files, no record", [&] { return acfg_send_rollback_files_req(client_, nullptr, &arg_); },
       ACFG_E_INVALID},
      {"files, no arg", [&] { return acfg_send_rollback_files_req(client_, &files, nullptr); },
       ACFG_E_INVALID},
      {"files, empty first", files_with([](auto &i) { i.first[0] = 0; }), ACFG_E_INVALID},
      {"files, empty second", files_with([](auto &i) { i.second[0] = 0; }), ACFG_E_INVALID},
      {"files, empty third", files_with([](auto &i) { i.third[0] = 0; }), ACFG_E_INVALID},
      {"by-file, no handle",
       [&] { return acfg_send_rollback_by_file_req(nullptr, &by_file, &arg_); }, ACFG_E_INVALID},
      {"by-file, no record",
       [&] { return acfg_send_rollback_by_file_req(client_, nullptr, &arg_); }, ACFG_E_INVALID},
      {"by-file, no arg",
       [&] { return acfg_send_rollback_by_file_req(client_, &by_file, nullptr); }, ACFG_E_INVALID},
      {"by-file, empty first", by_file_with([](auto &i) { i.first[0] = 0; }), ACFG_E_INVALID},
      {"by-file, empty path1", by_file_with([](auto &i) { i.path1[0] = 0; }), ACFG_E_INVALID},
      {"by-file, empty path2", by_file_with([](auto &i) { i.path2[0] = 0; }), ACFG_E_INVALID},
      {"by-file, flag 0x2000 and empty path3", by_file_with([](auto &i) { i.flags = 0x2000; }),
       ACFG_E_INVALID},
      {"cfgfile, no handle",
       [&] { return acfg_send_rollback_cfgfile_req(nullptr, &cfgfile, &arg_); },
       ACFG_E_BAD_MESSAGE},
      {"cfgfile, no record",
       [&] { return acfg_send_rollback_cfgfile_req(client_, nullptr, &arg_); }, ACFG_E_BAD_MESSAGE},
      {"cfgfile, no arg",
       [&] { return acfg_send_rollback_cfgfile_req(client_, &cfgfile, nullptr); },
       ACFG_E_BAD_MESSAGE},
      {"cfgfile, empty name", cfgfile_with([](auto &i) { i.name[0] = 0; }), ACFG_E_INVALID},
      {"cfgfile, name of 64", cfgfile_with([](auto &i) { std::memset(i.name, 'n', 64); }),
       ACFG_E_INVALID},
      {"cfgfile, empty file", cfgfile_with([](auto &i) { i.cfgfile[0] = 0; }), ACFG_E_INVALID},
      {"cfgfile, file of 128", cfgfile_with([](auto &i) { std::memset(i.cfgfile, 'f', 128); }),
       ACFG_E_INVALID},
      {"cfgfile, flag 0x10 and a name of 32", cfgfile_with([](auto &i) {
         std::memset(i.name, 'n', 32);
         i.flags = 0x10;
       }),
       ACFG_E_INVALID},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.request(), c.expected) << c.what;
    EXPECT_TRUE(nothing_sent()) << c.what;
  }
  EXPECT_EQ(by_file.flags, 0u) << "refused by-file requests leave the flags alone";
}

TEST_F(RollbackRequestTest, RefusedSendsAreReported) {
  const acfg_rollback_info rollback = rollback_info();
  const acfg_rollback_files_info files = files_info();
  acfg_rollback_by_file_info by_file = by_file_info();
  const acfg_rollback_cfgfile_info cfgfile = cfgfile_info();
  msg_send_fault_set(client_, 0, EPIPE);
  EXPECT_EQ(acfg_send_rollback_req(client_, &rollback, &arg_), ACFG_E_SEND);
  EXPECT_EQ(acfg_send_rollback_files_req(client_, &files, &arg_), ACFG_E_SEND);
  EXPECT_EQ(acfg_send_rollback_by_file_req(client_, &by_file, &arg_), ACFG_E_SEND);
  EXPECT_EQ(acfg_send_rollback_cfgfile_req(client_, &cfgfile, &arg_), ACFG_E_SEND);
  msg_send_fault_clear(client_);
  EXPECT_TRUE(nothing_sent());
}

// ---------------------------------------------------------------------- replies

Bytes words(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) {
    const uint32_t be = htonl(v);
    const auto *b = reinterpret_cast<const unsigned char *>(&be);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

TEST(RollbackReplyTest, PlainWordReplies) {
  struct Case {
    const char *what;
    Bytes payload;
    uint32_t status;
    uint32_t value;
  };
  Bytes with_tail = words({0, 5});
  with_tail.push_back(0xFF);
  const Case cases[] = {
      {"success", words({0, 5}), 0, 5},
      {"bytes behind the layout are ignored", with_tail, 0, 5},
      {"peer status", words({3, 5}), 3, 0},
      {"shorter than 8 bytes", words({0}), ACFG_E_INVALID, 0},
      {"seven bytes", Bytes(7, 0), ACFG_E_INVALID, 0},
      {"empty", {}, ACFG_E_INVALID, 0},
  };
  for (const Case &c : cases) {
    MsgPtr m = message_of(c.payload, ACFG_OPC_ROLLBACK);
    uint32_t value = 99;
    EXPECT_EQ(acfg_parse_rollback_reply(m.get(), &value), c.status) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
  MsgPtr m = message_of(words({0, 5}));
  EXPECT_EQ(acfg_parse_rollback_reply(m.get(), nullptr), ACFG_E_INVALID);
}

TEST(RollbackReplyTest, FilesReplies) {
  const unsigned char raw[4] = {0x01, 0x02, 0x03, 0x04};
  uint32_t raw_word;
  std::memcpy(&raw_word, raw, 4);
  Bytes good = words({0, 5});
  good.insert(good.end(), raw, raw + 4);
  Bytes refused = words({3, 5});
  refused.insert(refused.end(), raw, raw + 4);
  struct Case {
    const char *what;
    Bytes payload;
    uint32_t status;
    uint32_t value;
    uint32_t second;
  };
  const Case cases[] = {
      {"success: the third word as received", good, 0, 5, raw_word},
      {"peer status", refused, 3, 0, 77},
      {"shorter than 12 bytes", words({0, 5}), ACFG_E_INVALID, 0, 77},
      {"empty", {}, ACFG_E_INVALID, 0, 77},
  };
  for (const Case &c : cases) {
    MsgPtr m = message_of(c.payload, ACFG_OPC_ROLLBACK_FILES);
    uint32_t value = 99, second = 77;
    EXPECT_EQ(acfg_parse_rollback_files_reply(m.get(), &value, &second), c.status) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(second, c.second) << c.what;
  }
  MsgPtr m = message_of(good);
  uint32_t value = 99, second = 77;
  EXPECT_EQ(acfg_parse_rollback_files_reply(m.get(), &value, nullptr), ACFG_E_INVALID);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(acfg_parse_rollback_files_reply(m.get(), nullptr, &second), ACFG_E_INVALID);
  EXPECT_EQ(second, 77u);
}

TEST(RollbackReplyTest, RollbackToAFileReplies) {
  Bytes lying = framed({u32_rec(13, 9)});
  set_framing_length(lying, static_cast<uint16_t>(lying.size() - 1));
  struct Case {
    const char *what;
    Bytes payload;
    uint32_t result;
    uint32_t status;
  };
  const Case cases[] = {
      {"status record", framed({u32_rec(21, 1), u32_rec(13, 9)}), 0, 9},
      {"the last status record counts", framed({u32_rec(13, 9), u32_rec(13, 4)}), 0, 4},
      {"no status record", framed({u32_rec(21, 1)}), 0, 0},
      {"short status record", framed({{13, {9, 0}}}), ACFG_E_INVALID, 0},
      {"framing claims more than follows", lying, ACFG_E_INVALID, 0},
      {"empty", {}, ACFG_E_INVALID, 0},
      {"no records", framed({}), ACFG_E_PYLD_ATTACH, 0},
  };
  for (const Case &c : cases) {
    MsgPtr m = message_of(c.payload, ACFG_OPC_ROLLBACK_CFGFILE);
    uint32_t status = 99;
    EXPECT_EQ(acfg_parse_rollback_cfgfile_reply(m.get(), &status), c.result) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
  MsgPtr m = message_of(framed({u32_rec(13, 9)}));
  EXPECT_EQ(acfg_parse_rollback_cfgfile_reply(m.get(), nullptr), ACFG_E_INVALID);
}

}  // namespace
}  // namespace chkpt_test
