// Size and encoding passes: the records of each kind of element content, byte for byte,
// the bound against what is written, refusals, traces, and the round trip through the
// receiving side's decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "acfg/encode.h"
#include "acfg/receive.h"
#include "acfg/render.h"
#include "platform/cli.h"
#include "platform/cli_tlv.h"
#include "support/diag_capture.h"
#include "support/traces.h"
#include "support/tree_builder.h"

namespace acfg_test {
namespace {

// A record reduced to what the tests compare. The defaulted equality lets whole vectors of records
// be checked in one expectation, order included.
struct Rec {
  uint32_t type;
  Bytes value;
  bool operator==(const Rec &) const = default;
};

// GoogleTest finds this overload by argument lookup and uses it in failure messages, so a long
// message shows up as its size and not as hundreds of bytes.
void PrintTo(const Rec &r, std::ostream *os) {
  *os << "{type " << r.type << ", " << r.value.size() << " bytes}";
}

std::vector<Rec> records_of(const Bytes &body) {
  std::vector<Rec> out;
  for (const RawRecord &r : raw_records(body)) out.push_back({r.type, r.value});
  return out;
}

// The space that one record takes in the bound. n counts the value plus 8 bytes of record header:
// the element header is five words, so L(28) is 20 + 8, and a text of k characters is L(k + 9)
// because its NUL is counted too.
uint32_t L(uint32_t n) {
  return tlv32_len_get(n);
}

// Each test fills tree_, calls encode() and compares the body with the records it expects.
// encode() also sets bound_, so bound_ means nothing before that call. The tree is released with
// the fixture, which puts the release pass behind every test here.
class EncodeTest : public testing::Test {
 protected:
  void SetUp() override { trace_start(); }
  void TearDown() override { trace_stop(); }

  // The body of the tree, and the bound of its record area.
  Bytes encode() { return body_encode(tree_.get(), &bound_); }

  Tree tree_ = tree_new();
  uint32_t bound_ = 0;
};

TEST_F(EncodeTest, EmptyTreeIsStatusAndZeroLengthWord) {
  tree_->status = 5;
  const Bytes body = encode();
  EXPECT_EQ(bound_, 0u);
  // With no elements the body is just its two leading words, the status and the length of the
  // record area, 8 bytes in all.
  EXPECT_EQ(body, words({5, 0}));
}

TEST_F(EncodeTest, BareElementIsHeaderAndEmptyText) {
  elem_add(tree_.get(), 5, 7, 4)->flags = 4;
  const Bytes body = encode();
  EXPECT_EQ(bound_, L(28) + L(9));
  // The word at offset 4 is the length that was really written. Comparing it with bound_ shows
  // that the size pass and the encoding pass agree exactly, not merely that the records fit.
  EXPECT_EQ(word_at(&body[4]), bound_);
  // The header words are uuid, element id, element argument, flags and is_tlv. An element without
  // text still gets a type 2 record holding a lone NUL, which is why L(9) appears in the bounds
  // below.
  EXPECT_EQ(records_of(body), (std::vector<Rec>{{0, words({5, 7, 4, 4, 0})}, {2, {0}}}));
}

TEST_F(EncodeTest, DependenciesFollowTheHeaderNewestFirst) {
  acfg_elem_info *e = elem_add(tree_.get(), 5, 1);
  ASSERT_EQ(acfg_elem_intf_dependency_add(tree_.get(), 1, 40), ACFG_OK);
  ASSERT_EQ(acfg_elem_conditional_dependency_add(tree_.get(), 1, 30, 2), ACFG_OK);
  g_string_append(e->text, "hostname a\n");
  const Bytes body = encode();
  // Each dependency is a type 1 record of three words: uuid, element id and a conditional mark.
  // The interface dependency was added first and so comes second; it has uuid 223 with the
  // interface number 40 as its id. The 0x8 in the header's flags was set by the dependency calls,
  // not by the test.
  EXPECT_EQ(records_of(body), (std::vector<Rec>{{0, words({5, 1, 0, 0x8, 0})},
                                                {1, words({30, 2, 1})},
                                                {1, words({223, 40, 0})},
                                                {2, text_value("hostname a\n")}}));
  EXPECT_EQ(acfg_elem_dependency_info_tlv_size_get(e), 2 * L(20));
  // The two dependency records hold 12 bytes each, so L(12 + 8). "hostname a\n" has 11 characters,
  // to which the NUL and the record header add 9.
  EXPECT_EQ(bound_, L(28) + 2 * L(20) + L(11 + 9));
}

TEST_F(EncodeTest, KeyEntryIsIdLinesAndKeyString) {
  key_add(elem_add(tree_.get(), 5, 1), "vlan 10\n", 10, "");
  const Bytes body = encode();
  const std::vector<Rec> records = records_of(body);
  ASSERT_EQ(records.size(), 5u);
  // The first type 7 record is the id and the second the lines, here empty and so a lone NUL. They
  // share a type, so a reader can tell them apart by their order alone.
  EXPECT_EQ(records[2], (Rec{7, words({10})}));
  EXPECT_EQ(records[3], (Rec{7, {0}}));
  EXPECT_EQ(records[4], (Rec{2, text_value("vlan 10\n")}));
  // After the element's header and its empty text come the lines (0 + 9), the id word (4 + 8) and
  // the 8 characters of "vlan 10\n" (8 + 9). A sum does not depend on order, so the record checks
  // above are what fix the sequence.
  EXPECT_EQ(bound_, L(28) + L(9) + L(0 + 9) + L(12) + L(8 + 9));
  EXPECT_EQ(word_at(&body[4]), bound_);
}

TEST_F(EncodeTest, KeyStringEntryIsKeyThenText) {
  keystr_add(elem_add(tree_.get(), 5, 1), "interface e1/1\n", "  shutdown\n");
  const Bytes body = encode();
  const std::vector<Rec> records = records_of(body);
  ASSERT_EQ(records.size(), 4u);
  // The key string has its own type 6, while the text under it reuses type 2, the type of the
  // element's own text. The record before it is what tells a reader which text this is.
  EXPECT_EQ(records[2], (Rec{6, text_value("interface e1/1\n")}));
  EXPECT_EQ(records[3], (Rec{2, text_value("  shutdown\n")}));
  EXPECT_EQ(bound_, L(28) + L(9) + L(15 + 9) + L(11 + 9));
}

TEST_F(EncodeTest, TextEntryIsIndexThenText) {
  text_entry_add(elem_add(tree_.get(), 5, 1), 0x1A000000u, " description up\n");
  const Bytes body = encode();
  const std::vector<Rec> records = records_of(body);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2], (Rec{3, words({0x1A000000u})}));
  EXPECT_EQ(records[3], (Rec{2, text_value(" description up\n")}));
  EXPECT_EQ(bound_, L(28) + L(9) + L(12) + L(16 + 9));
}

// The saved copy's message travels after the text and before the per-interface entries.
TEST_F(EncodeTest, SavedCopyTravelsAfterTheText) {
  acfg_elem_info *e = elem_add(tree_.get(), 5, 1);
  const Bytes message = command_message(100);
  saved_copy_set(e, message);
  text_entry_add(e, 9, "x");
  const std::vector<Rec> records = records_of(encode());
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[2], (Rec{5, message}));
  EXPECT_EQ(records[3].type, 3u);
  // The message is counted as 100 + 8 with no byte for a NUL, unlike the texts. The entry's text
  // "x" is 1 + 9.
  EXPECT_EQ(bound_, L(28) + L(9) + L(108) + L(12) + L(10));
}

// The bound of a message entry counts what is written: L(12) + L(L + 8).
TEST_F(EncodeTest, MessageEntryIsIndexThenMessage) {
  // The second magic is the first with its bytes reversed: 0x0001ABCD becomes 0xCDAB0100. Both
  // must be accepted, and the message must travel unchanged in either case.
  for (const uint32_t magic : {0x1ABCDu, 0xCDAB0100u}) {
    SCOPED_TRACE(magic);
    // Each pass needs a fresh tree, or the second one would encode the element of the first as
    // well.
    tree_ = tree_new();
    const Bytes message = command_message(200, magic);
    message_entry_add(elem_add(tree_.get(), 5, 1), 5, &message);
    const Bytes body = encode();
    const std::vector<Rec> records = records_of(body);
    ASSERT_EQ(records.size(), 4u);
    // The last header word is 1 although the test never sets it: adding a message entry marks the
    // element as is_tlv.
    EXPECT_EQ(records[0].value, words({5, 1, 0, 0, 1}));
    EXPECT_EQ(records[2], (Rec{3, words({5})}));
    EXPECT_EQ(records[3], (Rec{5, message}));
    EXPECT_EQ(bound_, L(28) + L(9) + L(12) + L(208));
    EXPECT_EQ(word_at(&body[4]), bound_);
  }
}

// One way for a message to be refused, with the line expected on the output. When null_message is
// set, no message is handed over and length and magic play no part in the result.
struct RefusedMessageCase {
  const char *name;
  bool null_message;
  uint32_t length;
  uint32_t magic;
  const char *line;
};

void PrintTo(const RefusedMessageCase &c, std::ostream *os) {
  *os << c.name;
}

// Combines the tree fixture with a parameter, so the refused cases run with the same tracing,
// encode() and release as the tests above.
class RefusedMessageTest : public EncodeTest,
                           public testing::WithParamInterface<RefusedMessageCase> {};

// A refused message leaves its index record without a value; the next table's records
// follow it directly.
TEST_P(RefusedMessageTest, IndexStandsAloneAndTheLineIsPrinted) {
  const RefusedMessageCase &c = GetParam();
  acfg_elem_info *e = elem_add(tree_.get(), 5, 1);
  const Bytes message = command_message(c.length, c.magic);
  message_entry_add(e, 7, c.null_message ? nullptr : &message);
  keystr_add(e, "k", "t");
  acfg_test::DiagCapture diag;
  const Bytes body = encode();
  EXPECT_EQ(diag.err(), std::string(c.line) + "\n");
  EXPECT_EQ(diag.out(), "");
  EXPECT_EQ(records_of(body), (std::vector<Rec>{{0, words({5, 1, 0, 0, 1})},
                                                {2, {0}},
                                                {3, words({7})},
                                                {6, text_value("k")},
                                                {2, text_value("t")}}));
  EXPECT_GE(bound_, word_at(&body[4]));
}

// The last argument turns each case's name into the test's suffix. GoogleTest accepts only
// letters, digits and underscores there, and the names must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Encode, RefusedMessageTest,
    testing::Values(RefusedMessageCase{"Null", true, 0, 0,
                                       "ERROR: acfg_filter_tag_tlv_add: no payload"},
                    RefusedMessageCase{"BadMagic", false, 200, 0x12345678u,
                                       "ERROR: acfg_filter_tag_tlv_add: bad message"},
                    RefusedMessageCase{"ZeroMagic", false, 200, 0,
                                       "ERROR: acfg_filter_tag_tlv_add: bad message"},
                    // Too short to hold the magic word: its copy ends before the word.
                    RefusedMessageCase{"TooShortForMagic", false, 20, 0,
                                       "ERROR: acfg_filter_tag_tlv_add: bad message"}),
    [](const testing::TestParamInfo<RefusedMessageCase> &p) { return p.param.name; });

// What id_table holds is read from id_kind: is_tlv only travels in the header.
TEST_F(EncodeTest, EntriesAreEncodedByWhatTheTableHoldsNotByIsTlv) {
  acfg_elem_info *text_elem = elem_add(tree_.get(), 5, 1);
  text_entry_add(text_elem, 3, "t3");
  // Set after the entry was added, so that is_tlv contradicts the stored text. If the encoder went
  // by is_tlv, it would treat a string as a message.
  text_elem->is_tlv = 1;
  acfg_elem_info *msg_elem = elem_add(tree_.get(), 5, 2);
  const Bytes message = command_message(72);
  message_entry_add(msg_elem, 4, &message);
  key_add(msg_elem, "k\n", 0, "k\n");  // a key resets is_tlv, the entries stay messages
  msg_elem->is_tlv = 0;

  const Bytes body = encode();
  // Element 2 comes first because the newest element leads. Its header says 0 while its entry goes
  // out as a type 5 message, and the header of element 1 says 1 while its entry goes out as type 2
  // text.
  EXPECT_EQ(records_of(body), (std::vector<Rec>{{0, words({5, 2, 0, 0, 0})},
                                                {2, {0}},
                                                {3, words({4})},
                                                {5, message},
                                                {7, words({0})},
                                                {7, text_value("k\n")},
                                                {2, text_value("k\n")},
                                                {0, words({5, 1, 0, 0, 1})},
                                                {2, {0}},
                                                {3, words({3})},
                                                {2, text_value("t3")}}));
  EXPECT_EQ(word_at(&body[4]), bound_);
}

// A generator may fill id_table itself and say what it holds only through is_tlv, leaving
// id_kind unset: its entries are then read by is_tlv.
TEST_F(EncodeTest, EntriesFilledByTheGeneratorAreReadByIsTlv) {
  const Bytes message = command_message(72);
  acfg_elem_info *msg_elem = elem_add(tree_.get(), 5, 1);
  // The table is filled directly, without the helper, so that id_kind stays unset. The stored
  // pointer lies 44 bytes past the copied block's start, the same distance at which the message
  // starts in the copy that rendering keeps.
  g_hash_table_insert(msg_elem->id_table, ifindex_key(4), copy_block(message) + 44);
  msg_elem->is_tlv = 1;
  acfg_elem_info *text_elem = elem_add(tree_.get(), 5, 2);
  g_hash_table_insert(text_elem->id_table, ifindex_key(3), g_string_new("t3"));
  // Guards the premise of the test: if id_kind were set, the entries would be read by it and the
  // fallback to is_tlv would go untested.
  ASSERT_EQ(msg_elem->id_kind, ACFG_ID_EMPTY);
  ASSERT_EQ(text_elem->id_kind, ACFG_ID_EMPTY);

  const Bytes body = encode();
  EXPECT_EQ(records_of(body), (std::vector<Rec>{{0, words({5, 2, 0, 0, 0})},
                                                {2, {0}},
                                                {3, words({3})},
                                                {2, text_value("t3")},
                                                {0, words({5, 1, 0, 0, 1})},
                                                {2, {0}},
                                                {3, words({4})},
                                                {5, message}}));
  // Both elements have a header, an empty text and one index word, hence the factor 2. The message
  // then adds 72 + 8 and the text "t3" adds 2 + 9.
  EXPECT_EQ(bound_, 2 * (L(28) + L(9) + L(12)) + L(72 + 8) + L(2 + 9));
  EXPECT_EQ(word_at(&body[4]), bound_);
}

TEST_F(EncodeTest, RefusedRecordIsPrintedInHexAndEncodingGoesOn) {
  acfg_elem_info *e = elem_add(tree_.get(), 5, 1);
  g_string_append(e->text, "a");
  ASSERT_EQ(acfg_elem_dependency_add(tree_.get(), 1, 9, 9), ACFG_OK);
  Bytes body(8 + 28, 0);
  acfg_test::DiagCapture diag;
  acfg_element_info_tlv_add(e, body.data() + 4, 28);  // room for the header only
  EXPECT_EQ(diag.err(), "7c0000037c000003");
  EXPECT_EQ(diag.out(), "");
  EXPECT_EQ(records_of(body), (std::vector<Rec>{{0, words({5, 1, 0, 0, 0})}}));

  uint32_t array[4] = {0, 0, 0, 0};
  diag.clear();
  EXPECT_EQ(acfg_tlv_add(array, sizeof array - 4, 2, 0, ""), 0u);
  EXPECT_EQ(acfg_tlv_add(array, sizeof array - 4, 2, 1, ""), TLV32_E_FULL);
  EXPECT_EQ(diag.err(), "7c000003");
  EXPECT_EQ(array[0], 8u);
}

// The ways the records are written: by the walkers when tracing, from the size pass's
// plan otherwise.
constexpr bool kTracing[] = {true, false};

// Padding is written, not left as it was: in a body full of a pattern, the padding of every
// record, of every length modulo 4, comes out as zero bytes.
TEST_F(EncodeTest, PaddingIsZeroInABodyFullOfAPattern) {
  for (uint32_t id = 1; id <= 2; ++id) {
    acfg_elem_info *e = elem_add(tree_.get(), 5, id);
    g_string_append(e->text, id == 1 ? "ab" : "abcdef");  // 3 and 7 bytes with the NUL
    keystr_add(e, "k", "xyz");                            // 2 and 4
    key_add(e, "vlan 1\n", 1, "l\n");                     // 8 and 3
    text_entry_add(e, 9, "1234");                         // 5
  }
  for (const bool tracing : kTracing) {
    SCOPED_TRACE(tracing ? "tracing" : "not tracing");
    tracing ? static_cast<void>(trace_start()) : trace_stop();
    const uint32_t bound = acfg_service_info_tlv_size_get(tree_.get());
    Bytes body(8 + bound, 0xA5);
    std::memset(body.data() + 4, 0, 4);
    acfg_service_info_tlv_add(tree_.get(), body.data() + 4, bound);
    ASSERT_EQ(word_at(&body[4]), bound);
    std::vector<uint32_t> lengths_mod_4;
    for (const RawRecord &r : raw_records(body)) {
      const uint32_t end = r.offset + 8 + static_cast<uint32_t>(r.value.size());
      for (uint32_t at = end; at % 4 != 0; ++at) EXPECT_EQ(body[at], 0) << "record at " << r.offset;
      lengths_mod_4.push_back(r.value.size() % 4);
    }
    for (const uint32_t m : {0u, 1u, 2u, 3u})
      EXPECT_NE(std::count(lengths_mod_4.begin(), lengths_mod_4.end(), m), 0) << m;
  }
}

// The array's capacity is its bound: a record goes in only when it fits whole, the
// encoding goes on after one that does not, and the guard bytes past the record area keep
// their pattern.
TEST_F(EncodeTest, NothingIsWrittenPastTheCapacity) {
  constexpr uint32_t kGuard = 16;
  acfg_elem_info *e = elem_add(tree_.get(), 5, 1);
  g_string_append(e->text, "abcdefg");  // a text record of 16 bytes
  elem_add(tree_.get(), 5, 2);          // header 28 and text 12, encoded first
  struct Case {
    uint32_t capacity;
    std::vector<uint32_t> record_bytes;  // room of each record written, in order
  };
  const Case cases[] = {{84, {28, 12, 28, 16}},  // the bound
                        {83, {28, 12, 28}},      // the last record a byte too long
                        {56, {28, 12, 16}},      // the first's header left out, its text in
                        {39, {28}}};
  for (const bool tracing : kTracing) {
    SCOPED_TRACE(tracing ? "tracing" : "not tracing");
    tracing ? static_cast<void>(trace_start()) : trace_stop();
    for (const Case &c : cases) {
      SCOPED_TRACE(c.capacity);
      ASSERT_EQ(acfg_service_info_tlv_size_get(tree_.get()), 84u);  // the plan, when there is one
      Bytes body(8 + c.capacity + kGuard, 0xA5);
      std::memset(body.data() + 4, 0, 4);
      const acfg_test::DiagCapture diag;
      acfg_service_info_tlv_add(tree_.get(), body.data() + 4, c.capacity);
      EXPECT_EQ(Bytes(body.end() - kGuard, body.end()), Bytes(kGuard, 0xA5));
      std::vector<uint32_t> written;
      for (const RawRecord &r : raw_records(Bytes(body.begin(), body.end() - kGuard)))
        written.push_back((8 + static_cast<uint32_t>(r.value.size()) + 3) & ~3u);
      EXPECT_EQ(written, c.record_bytes);
      EXPECT_EQ(diag.err().empty(), c.record_bytes.size() == 4);
    }
  }
}

TEST_F(EncodeTest, WalkersTraceTheirRecordsAndRunningTotals) {
  acfg_elem_info *e = elem_add(tree_.get(), 5, 1);
  text_entry_add(e, 3, "t3");
  keystr_add(e, "ks", "kt");
  key_add(e, "vlan 10\n", 10, "");
  encode();
  // The running total with which the key string walker starts: everything that was sized before
  // it. Each walker continues from the total of the one before, so these sums have to follow the
  // order of the walk.
  const uint32_t base = L(28) + L(9) + L(12) + L(3 + 9);  // header, text, text entry
  const uint32_t after_keystr = base + L(2 + 9) + L(2 + 9);
  auto size = [](const char *walker, uint32_t total) {
    return std::string("ACFG: (") + walker + ") size (" + std::to_string(total) + ")";
  };
  // The size lines come first because the whole size pass runs before anything is written. Each
  // walker traces the total it is given and then its growth; the key walker does so twice, once
  // after lines and id and once after the key string, where the total has reached bound_.
  EXPECT_EQ(traces(), (std::vector<std::string>{
                          size("acfg_filter_keystr_tlv_size_get", base),
                          size("acfg_filter_keystr_tlv_size_get", after_keystr),
                          size("acfg_filter_key_tlv_size_get", after_keystr),
                          size("acfg_filter_key_tlv_size_get", after_keystr + L(9) + L(12)),
                          size("acfg_filter_key_tlv_size_get", bound_),
                          "ACFG: Added TLV (3)->(3)",
                          "ACFG: Added TLV (2)->(t3)",
                          "ACFG: Str to be added has len (2)",
                          "ACFG: Added TLV TAG (6)->(ks)",
                          "ACFG: Str to be added (2)->(kt)",
                          "ACFG: Added TLV (2)->(kt)",
                          "ACFG:acfg_filter_key_tlv_add Added TLV TAG(7)->(0)",
                          "ACFG: Added TLV TAG(7)->()",
                          "ACFG: Added TLV (2)->(vlan 10\n)",
                      }));
}

// A tree with every kind of content, encoded and decoded again: every field comes back,
// elements and dependencies newest first as the lists hold them.
TEST_F(EncodeTest, RoundTripThroughTheDecoder) {
  tree_->status = 0x1234;
  acfg_elem_info *first = elem_add(tree_.get(), 5, 1, 11);
  g_string_append(first->text, "hostname sw\n");
  ASSERT_EQ(acfg_elem_intf_dependency_add(tree_.get(), 1, 40), ACFG_OK);
  ASSERT_EQ(acfg_elem_conditional_dependency_add(tree_.get(), 1, 30, 2), ACFG_OK);
  const Bytes saved = command_message(90, 0x1ABCDu, 7);
  // The saved copy, the text entry, the key string and the key all go on the first element, so
  // that its decoded form has to keep every kind of record apart.
  saved_copy_set(first, saved);
  text_entry_add(first, 0x1A001000u, "  mtu 9216\n");
  keystr_add(first, "vlan configuration 20\n", "  no shutdown\n");
  key_add(first, "vrf red\n", 0, "  rd auto\n");
  acfg_elem_info *second = elem_add(tree_.get(), 6, 2, 22);
  const Bytes message = command_message(150, 0xCDAB0100u, 3);
  message_entry_add(second, 0x1A002000u, &message);
  // Adds 0x10 to the first element's flags. Together with the 0x8 that the dependency calls left
  // there, this gives the 0x18 expected after decoding.
  acfg_elem_property_set(tree_.get(), 1, 0x10);

  const Bytes body = encode();
  acfg_rsp_decoded *d = nullptr;
  uint32_t fault = 0;
  // A hard stop on failure, as is the count after it: everything below reads through d and indexes
  // its two elements.
  ASSERT_EQ(acfg_rsp_body_decode(body.data(), body.size(), &d, &fault), ACFG_OK);
  ASSERT_EQ(d->elem_count, 2u);
  EXPECT_EQ(d->status, 0x1234u);

  const acfg_rsp_elem &m = d->elems[0];
  EXPECT_EQ(std::vector<uint32_t>({m.uuid, m.elem_id, m.elem_arg, m.flags, m.is_tlv}),
            std::vector<uint32_t>({6, 2, 22, 0, 1}));
  // Lengths come back without the NUL: the empty text was sent as one byte and is reported as 0.
  EXPECT_EQ(m.text_len, 0u);
  EXPECT_EQ(m.saved_msg, nullptr);
  ASSERT_EQ(m.intf_count, 1u);
  EXPECT_EQ(m.intfs[0].ifindex, 0x1A002000u);
  EXPECT_EQ(m.intfs[0].kind, ACFG_RSP_INTF_MSG);
  const auto *msg_bytes = static_cast<const uint8_t *>(m.intfs[0].data);
  EXPECT_EQ(Bytes(msg_bytes, msg_bytes + m.intfs[0].size), message);

  const acfg_rsp_elem &f = d->elems[1];
  EXPECT_EQ(std::vector<uint32_t>({f.uuid, f.elem_id, f.elem_arg, f.flags, f.is_tlv}),
            std::vector<uint32_t>({5, 1, 11, 0x18, 0}));
  ASSERT_EQ(f.dep_count, 2u);
  EXPECT_EQ(
      std::vector<uint32_t>({f.deps[0].dep_uuid, f.deps[0].dep_elem_id, f.deps[0].conditional,
                             f.deps[1].dep_uuid, f.deps[1].dep_elem_id, f.deps[1].conditional}),
      std::vector<uint32_t>({30, 2, 1, 223, 40, 0}));
  EXPECT_EQ(std::string(f.text, f.text_len), "hostname sw\n");
  ASSERT_NE(f.saved_msg, nullptr);
  EXPECT_EQ(Bytes(f.saved_msg, f.saved_msg + f.saved_msg_len), saved);
  ASSERT_EQ(f.intf_count, 1u);
  EXPECT_EQ(f.intfs[0].kind, ACFG_RSP_INTF_TEXT);
  EXPECT_EQ(f.intfs[0].ifindex, 0x1A001000u);
  EXPECT_STREQ(static_cast<const char *>(f.intfs[0].data), "  mtu 9216\n");
  // "  mtu 9216\n" is 11 characters, so the size leaves out the NUL, yet the comparison as a C
  // string above needs the NUL to be present in the data.
  EXPECT_EQ(f.intfs[0].size, 11u);
  ASSERT_EQ(f.keystr_count, 1u);
  EXPECT_EQ(std::string(f.keystrs[0].key, f.keystrs[0].key_len), "vlan configuration 20\n");
  EXPECT_EQ(std::string(f.keystrs[0].text, f.keystrs[0].text_len), "  no shutdown\n");
  ASSERT_EQ(f.key_count, 1u);
  EXPECT_STREQ(f.keys[0].key, "vrf red\n");
  EXPECT_EQ(f.keys[0].id, 0u);
  EXPECT_STREQ(f.keys[0].lines, "  rd auto\n");
  EXPECT_EQ(f.keys[0].lines_len, 10u);
  // Must stay last, because m and f refer to elements that belong to d.
  acfg_rsp_decoded_cleanup(d);
}

// The element operations' own entries encode as the records above and are released by
// the release pass (the fixture's tree) with nothing left over.
TEST_F(EncodeTest, TreeBuiltByTheElementOperations) {
  acfg_service_info *hdl = tree_.get();
  elem_add(hdl, 5, 1);
  ASSERT_EQ(acfg_elem_str_add(hdl, 1, "hostname sw\n"), ACFG_OK);
  ASSERT_EQ(acfg_elem_vlan_key_add_indent(hdl, 1, 10), ACFG_OK);
  ASSERT_EQ(acfg_elem_vlan_key_str_add_indent(hdl, 1, 20, "name v20\n", 1), ACFG_OK);
  ASSERT_EQ(acfg_elem_ifindex_str_add(hdl, 1, 0x1A000000u, "shutdown\n"), ACFG_OK);
  const std::vector<Rec> records = records_of(encode());
  // The records follow the encoder's fixed order and not the order of the calls: the plain VLAN
  // key was added second but comes last. Text under an interface or a VLAN gains two spaces, while
  // the element's own text is stored as given. The 0x4 in the flags comes from the operations.
  EXPECT_EQ(records, (std::vector<Rec>{{0, words({5, 1, 0, 0x4, 0})},
                                       {2, text_value("hostname sw\n")},
                                       {3, words({0x1A000000u})},
                                       {2, text_value("  shutdown\n")},
                                       {6, text_value("vlan 20\n")},
                                       {2, text_value("  name v20\n")},
                                       {7, words({10})},
                                       {7, {0}},
                                       {2, text_value("vlan 10\n")}}));
}

// Message entries stored by the rendering operation travel as index and message, and
// their copies are released with the tree.
TEST_F(EncodeTest, MessageEntriesStoredByTheRenderingOperation) {
  trace_stop();  // no debug rendering of the stored messages
  elem_add(tree_.get(), 5, 1);
  const Bytes first = command_message(200, 0x1ABCDu, 1), second = command_message(96, 0x1ABCDu, 9);
  ASSERT_EQ(acfg_elem_ifindex_tlv_add_indent_internal(tree_.get(), 1, 7, first.data()), ACFG_OK);
  // The same index 7 as the call before, so this message replaces the first one and only it may
  // appear in the body. The call passes no length, so the size of 96 has to be taken from the
  // message itself.
  ASSERT_EQ(acfg_elem_ifindex_tlv_add_indent_internal(tree_.get(), 1, 7, second.data()), ACFG_OK);
  const Bytes body = encode();
  EXPECT_EQ(
      records_of(body),
      (std::vector<Rec>{{0, words({5, 1, 0, 0x4, 1})}, {2, {0}}, {3, words({7})}, {5, second}}));
  EXPECT_EQ(word_at(&body[4]), bound_);
}

// The saved copy that rendering keeps travels as its stamped message, right after the
// rendered text, and is released with the tree.
TEST_F(EncodeTest, SavedCopyKeptByRendering) {
  acfg_elem_info *e = elem_add(tree_.get(), 5, 1);
  acfg_tlv_hdl *hdl = acfg_tlv_hdl_init();
  ASSERT_NE(hdl, nullptr);
  ASSERT_EQ(cli_tx_cmd_add(cli_rx_tx_get(hdl), 0, "feature bgp"), 0);
  ASSERT_EQ(acfg_elem_tlv_add_indent(tree_.get(), 1, &hdl, 0), ACFG_OK);
  // The handle is deleted before encoding, so the kept copy has to stand on its own and must not
  // borrow from the handle.
  acfg_tlv_hdl_delete(hdl);
  ASSERT_NE(e->rxh, nullptr);

  const std::vector<Rec> records = records_of(encode());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1], (Rec{2, text_value(e->text->str)}));
  const Bytes &message = records[2].value;
  EXPECT_EQ(records[2].type, 5u);
  // The magic is read at offset 60 and is as wide as a pointer, so the message must reach at least
  // that far before the copy below.
  ASSERT_GE(message.size(), 60 + sizeof(uintptr_t));
  // The second word of a message holds its total size, which must match the length of the record
  // that carries it.
  EXPECT_EQ(word_at(&message[4]), message.size());
  uintptr_t magic;
  // Offset 60 is not a multiple of 8, so the value is copied out and not read through a pointer,
  // which could be misaligned where pointers have 8 bytes.
  std::memcpy(&magic, &message[60], sizeof magic);
  EXPECT_EQ(magic, uintptr_t{ACFG_TLV_MAGIC});
  // The message starts 44 bytes into the kept block. What comes before it stays behind and does
  // not travel.
  const auto *kept = static_cast<const uint8_t *>(e->rxh) + 44;
  EXPECT_EQ(message, Bytes(kept, kept + message.size()));
}

}  // namespace
}  // namespace acfg_test
