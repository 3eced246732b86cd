// Checkpoint requests as they reach the peer, their refusals, and the decoding of replies.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chkpt/chkpt_fixture.h"
#include "platform/buf.h"

namespace chkpt_test {
namespace {

// Sends create, create-from-file and delete requests through the client handle and compares what
// reaches the peer handle, record by record and in order. Receiving takes a message off the peer,
// so a successful send is followed by one sent() before the next request, and a refused or failed
// one by nothing_sent(). The reply tests need no handles: they build message bodies with framed(),
// damage some of them, and check both the status returned and the id written by the parser.
template <size_t N>
void set_text(char (&field)[N], const std::string &text) {
  // A text of exactly N bytes is let through and leaves the field without a NUL. On failure the
  // assertion returns from this helper only, and the calling test goes on.
  ASSERT_LE(text.size(), N);
  // The callers' structs start uninitialised, so the zero fill is what terminates a shorter text.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size());
}

acfg_chkpoint_create_info create_info(const std::string &name, const std::string &text2,
                                      const std::string &text20, uint32_t flags = 0,
                                      const std::string &text27 = "") {
  acfg_chkpoint_create_info info;
  set_text(info.name, name);
  set_text(info.text2, text2);
  set_text(info.text20, text20);
  set_text(info.text27, text27);
  info.flags = flags;
  return info;
}

acfg_chkpoint_cfgfile_info cfgfile_info(const std::string &name, const std::string &cfgfile,
                                        uint32_t flags = 0, const std::string &text27 = "") {
  acfg_chkpoint_cfgfile_info info;
  set_text(info.name, name);
  set_text(info.cfgfile, cfgfile);
  set_text(info.text27, text27);
  info.flags = flags;
  return info;
}

using ChkptRequestTest = ChkptTest;

TEST_F(ChkptRequestTest, CreateSendsItsRecordsInOrder) {
  const acfg_chkpoint_create_info info = create_info("a", "abcde", "");
  ASSERT_EQ(acfg_send_chkpoint_create_req(client_, &info, &arg_), 0u);
  MsgPtr m = sent();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(msg_opcode_get(m.get()), ACFG_OPC_CHKPT_CREATE);
  EXPECT_EQ(msg_sender_sap_get(m.get()), kClientSap);
  // Texts are padded to a multiple of 4 with at least one NUL: "abcde" takes (5 + 4) / 4 * 4 = 8
  // bytes, "a" takes 4. An empty text20 is still sent, as four zero bytes, whereas text27 without
  // its flag has no record at all.
  const std::vector<Rec> expected = {
      u32_rec(21, 1),   u32_rec(1, 1),  text_rec(2, "abcde"), u32_rec(22, 2),
      text_rec(4, "a"), u32_rec(23, 0), {20, Bytes(4, 0)},
  };
  EXPECT_EQ(records_of(m.get()), expected);
}

TEST_F(ChkptRequestTest, CreateWithText27FlagSendsCode13AndRecord27Last) {
  const acfg_chkpoint_create_info info = create_info("a", "abcde", "t20", 0x100, "x");
  ASSERT_EQ(acfg_send_chkpoint_create_req(client_, &info, &arg_), 0u);
  MsgPtr m = sent();
  ASSERT_NE(m, nullptr);
  const std::vector<Rec> records = records_of(m.get());
  // Fatal, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(records.size(), 8u);
  // Flag 0x100 turns the code in record 1 from 1 into 13; the flags word itself travels unchanged
  // in record 23.
  EXPECT_EQ(records[1], u32_rec(1, 13));
  EXPECT_EQ(records[5], u32_rec(23, 0x100));
  EXPECT_EQ(records[6], text_rec(20, "t20"));
  EXPECT_EQ(records[7], text_rec(27, "x"));
  EXPECT_EQ(records[7].value.size(), 4u);
}

TEST_F(ChkptRequestTest, LongestStringsFillTheirFields) {
  // One character less than each field holds, leaving room for the NUL: 63 gives (63 + 4) / 4 * 4
  // = 64 bytes and 79 gives 80, so no padding follows the NUL.
  const acfg_chkpoint_create_info info =
      create_info(std::string(63, 'n'), std::string(79, 'b'), std::string(79, 'c'));
  ASSERT_EQ(acfg_send_chkpoint_create_req(client_, &info, &arg_), 0u);
  MsgPtr m = sent();
  ASSERT_NE(m, nullptr);
  const std::vector<Rec> records = records_of(m.get());
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[2].value.size(), 80u);
  EXPECT_EQ(records[4].value.size(), 64u);
  EXPECT_EQ(records[4].value.back(), 0) << "the name goes with its NUL";
  EXPECT_EQ(records[6].value.size(), 80u);
}

TEST_F(ChkptRequestTest, CreateFromFileSendsItsRecordsInOrder) {
  const std::string file(127, 'f');
  acfg_chkpoint_cfgfile_info info = cfgfile_info("snap", file);
  ASSERT_EQ(acfg_send_chkpoint_create_cfgfile_req(client_, &info, &arg_), 0u);
  MsgPtr m = sent();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(msg_opcode_get(m.get()), ACFG_OPC_CHKPT_CREATE_CFGFILE);
  const std::vector<Rec> expected = {u32_rec(21, 1), u32_rec(1, 4),       text_rec(28, file),
                                     u32_rec(22, 2), text_rec(4, "snap"), u32_rec(23, 0)};
  EXPECT_EQ(records_of(m.get()), expected);
  // Checks the expectation itself: 127 characters and the NUL make 128 bytes, the longest file
  // name accepted.
  EXPECT_EQ(expected[2].value.size(), 128u);

  // The same flag adds record 27 here too, and moves the code in record 1 from 4 to 14.
  info = cfgfile_info("snap", "f", 0x100, "why");
  ASSERT_EQ(acfg_send_chkpoint_create_cfgfile_req(client_, &info, &arg_), 0u);
  m = sent();
  ASSERT_NE(m, nullptr);
  const std::vector<Rec> records = records_of(m.get());
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[1], u32_rec(1, 14));
  EXPECT_EQ(records[6], text_rec(27, "why"));
}

TEST_F(ChkptRequestTest, DeleteSendsItsRecordsInOrder) {
  const uint32_t id = 7;
  ASSERT_EQ(acfg_send_chkpoint_delete_req(client_, "snap", &id, &arg_), 0u);
  MsgPtr m = sent();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(msg_opcode_get(m.get()), ACFG_OPC_CHKPT_DELETE);
  // The id goes ahead of the name, and record 23 holds 2 although the caller passes no flags.
  const std::vector<Rec> expected = {u32_rec(21, 1), u32_rec(1, 9), u32_rec(25, 7),
                                     text_rec(4, "snap"), u32_rec(23, 2)};
  EXPECT_EQ(records_of(m.get()), expected);
}

// Every refused request returns its status and sends nothing.
TEST_F(ChkptRequestTest, RefusedRequestsSendNothing) {
  // Valid as it stands, with the flag and a text27 set, so that each changed copy is refused for
  // its one change. The empty text20 is no fault, as the create test above shows.
  const acfg_chkpoint_create_info good = create_info("a", "abcde", "", 0x100, "x");
  const acfg_chkpoint_cfgfile_info good_file = cfgfile_info("a", "f", 0x100, "x");
  auto create_with = [&](auto change) {
    // Captures by copy because change is a parameter of create_with and is gone by the time the
    // request runs. Each call edits a fresh copy, so good stays intact for the other cases.
    return [=, this] {
      acfg_chkpoint_create_info info = good;
      change(info);
      return acfg_send_chkpoint_create_req(client_, &info, &arg_);
    };
  };
  auto cfgfile_with = [&](auto change) {
    return [=, this] {
      acfg_chkpoint_cfgfile_info info = good_file;
      change(info);
      return acfg_send_chkpoint_create_cfgfile_req(client_, &info, &arg_);
    };
  };
  const uint32_t id = 7, id0 = 0;
  struct Case {
    const char *what;
    // Held as a callable so that a request runs inside the loop, next to its own check that
    // nothing was sent.
    std::function<uint32_t()> request;
    uint32_t expected;
  };
  // The status depends on the request: a null handle gives ACFG_E_BAD_MESSAGE for both creates but
  // ACFG_E_INVALID for delete. The memset cases fill a field to its last byte, leaving no NUL
  // within it.
  const Case cases[] = {
      {"create, no handle", [&] { return acfg_send_chkpoint_create_req(nullptr, &good, &arg_); },
       ACFG_E_BAD_MESSAGE},
      {"create, no record", [&] { return acfg_send_chkpoint_create_req(client_, nullptr, &arg_); },
       ACFG_E_BAD_MESSAGE},
      {"create, no arg", [&] { return acfg_send_chkpoint_create_req(client_, &good, nullptr); },
       ACFG_E_BAD_MESSAGE},
      {"create, empty name", create_with([](auto &i) { i.name[0] = 0; }), ACFG_E_INVALID},
      {"create, unterminated name", create_with([](auto &i) { std::memset(i.name, 'n', 64); }),
       ACFG_E_INVALID},
      {"create, empty text2", create_with([](auto &i) { i.text2[0] = 0; }), ACFG_E_INVALID},
      {"create, text2 of 80", create_with([](auto &i) { std::memset(i.text2, 'b', 80); }),
       ACFG_E_INVALID},
      {"create, text20 of 80", create_with([](auto &i) { std::memset(i.text20, 'c', 80); }),
       ACFG_E_INVALID},
      {"create, empty text27 with flag", create_with([](auto &i) { i.text27[0] = 0; }),
       ACFG_E_INVALID},
      {"cfgfile, no handle",
       [&] { return acfg_send_chkpoint_create_cfgfile_req(nullptr, &good_file, &arg_); },
       ACFG_E_BAD_MESSAGE},
      {"cfgfile, empty file", cfgfile_with([](auto &i) { i.cfgfile[0] = 0; }), ACFG_E_INVALID},
      {"cfgfile, file of 128", cfgfile_with([](auto &i) { std::memset(i.cfgfile, 'f', 128); }),
       ACFG_E_INVALID},
      {"cfgfile, empty name", cfgfile_with([](auto &i) { i.name[0] = 0; }), ACFG_E_INVALID},
      {"cfgfile, empty text27 with flag", cfgfile_with([](auto &i) { i.text27[0] = 0; }),
       ACFG_E_INVALID},
      {"delete, no handle", [&] { return acfg_send_chkpoint_delete_req(nullptr, "a", &id, &arg_); },
       ACFG_E_INVALID},
      {"delete, no arg", [&] { return acfg_send_chkpoint_delete_req(client_, "a", &id, nullptr); },
       ACFG_E_INVALID},
      {"delete, no name",
       [&] { return acfg_send_chkpoint_delete_req(client_, nullptr, &id, &arg_); }, ACFG_E_INVALID},
      {"delete, empty name", [&] { return acfg_send_chkpoint_delete_req(client_, "", &id, &arg_); },
       ACFG_E_INVALID},
      {"delete, name of 64",
       [&] {
         // The temporary string lives until the full expression ends, so its characters outlast
         // the call.
         return acfg_send_chkpoint_delete_req(client_, std::string(64, 'n').c_str(), &id, &arg_);
       },
       ACFG_E_INVALID},
      {"delete, no id", [&] { return acfg_send_chkpoint_delete_req(client_, "a", nullptr, &arg_); },
       ACFG_E_INVALID},
      {"delete, id 0", [&] { return acfg_send_chkpoint_delete_req(client_, "a", &id0, &arg_); },
       ACFG_E_INVALID},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.request(), c.expected) << c.what;
    // Checked after each case so that a stray message is blamed on the request that sent it; the
    // receive also removes it before the next case.
    EXPECT_TRUE(nothing_sent()) << c.what;
  }
}

TEST_F(ChkptRequestTest, TransportAndCodecFailuresAreReported) {
  const acfg_chkpoint_create_info info = create_info("a", "abcde", "");
  const uint32_t id = 7;
  // One setting makes both sends below fail, so the fault holds until it is cleared. The checks in
  // between are non-fatal, which lets the clearing call run even when one fails.
  msg_send_fault_set(client_, 0, EPIPE);
  EXPECT_EQ(acfg_send_chkpoint_create_req(client_, &info, &arg_), ACFG_E_SEND);
  EXPECT_EQ(acfg_send_chkpoint_delete_req(client_, "a", &id, &arg_), ACFG_E_SEND);
  msg_send_fault_clear(client_);
  buf_alloc_fault_set(0);  // the payload buffer cannot get its storage
  // The buffer's own error code comes back as it is, not turned into an ACFG_E_ status.
  EXPECT_EQ(acfg_send_chkpoint_create_req(client_, &info, &arg_), BUF_E_NOMEM);
  buf_alloc_fault_clear();
  EXPECT_TRUE(nothing_sent());
}

// ---------------------------------------------------------------------- replies

struct ReplyCase {
  const char *what;
  Bytes payload;
  // What the parser returns: the peer's value from record 13, 0 when that record is absent, or an
  // ACFG_E_ code when the reply cannot be read.
  uint32_t status;
  // What the parser leaves in the caller's id, 0 whenever the call fails or record 25 is absent.
  uint32_t id;
};

std::vector<ReplyCase> reply_cases() {
  Bytes lying = framed({u32_rec(25, 42), u32_rec(13, 0)});
  // The body is the area plus 2 bytes of length, so size - 1 claims one byte beyond the area.
  set_framing_length(lying, static_cast<uint16_t>(lying.size() - 1));  // one byte more
  Bytes no_records = framed({});
  Bytes inner_lie = framed({u32_rec(25, 42), u32_rec(13, 5)});
  inner_lie.resize(inner_lie.size() - 1);  // record 13 now runs past the area
  // The framing is made to match the shortened area again, leaving record 13's own length as the
  // only wrong one. The walk then stops without an error: id 42 from the earlier record stands,
  // and the 5 in record 13 is not returned.
  set_framing_length(inner_lie, static_cast<uint16_t>(inner_lie.size() - 2));
  return {
      {"id and status", framed({u32_rec(25, 42), u32_rec(13, 0)}), 0, 42},
      {"status only", framed({u32_rec(13, 5)}), 5, 0},
      {"neither", framed({u32_rec(7, 1)}), 0, 0},
      {"longer records give their first 4 bytes",
       framed({{13, {3, 0, 0, 0, 9, 9}}, {25, {8, 0, 0, 0, 9}}}), 3, 8},
      {"short status", framed({u32_rec(25, 42), {13, {1, 0}}}), ACFG_E_INVALID, 0},
      {"short id", framed({u32_rec(13, 0), {25, {1, 0, 0}}}), ACFG_E_INVALID, 0},
      {"record past the area ends the walk", inner_lie, 0, 42},
      {"framing claims more than follows", lying, ACFG_E_INVALID, 0},
      {"framing cut", {0x04}, ACFG_E_INVALID, 0},
      {"empty payload", {}, ACFG_E_INVALID, 0},
      {"no records", no_records, ACFG_E_PYLD_ATTACH, 0},
  };
}

TEST(ChkptReplyTest, CreateDeleteReplies) {
  for (const ReplyCase &c : reply_cases()) {
    MsgPtr m = message_of(c.payload, ACFG_OPC_CHKPT_CREATE);
    // A non-zero start shows that the parser writes the id even when it fails. In the "short
    // status" case a good id of 42 comes first, yet 0 is expected.
    uint32_t id = 99;
    EXPECT_EQ(acfg_parse_chkpoint_create_del_reply(m.get(), &id), c.status) << c.what;
    EXPECT_EQ(id, c.id) << c.what;
  }
  // A well-formed reply, so the missing id pointer is the only ground for refusal.
  MsgPtr m = message_of(framed({u32_rec(13, 0)}));
  EXPECT_EQ(acfg_parse_chkpoint_create_del_reply(m.get(), nullptr), ACFG_E_INVALID);
  uint32_t id = 99;
  EXPECT_EQ(acfg_parse_chkpoint_create_del_reply(nullptr, &id), ACFG_E_INVALID);
  // The id is cleared even when there is no message to parse.
  EXPECT_EQ(id, 0u);
}

}  // namespace
}  // namespace chkpt_test
