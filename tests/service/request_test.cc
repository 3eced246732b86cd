// Request accessors: every field at its offset, the filters, bounded text copies, and
// payloads shorter than their layout or with counts that promise more than they hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "acfg/request.h"
#include "platform/msg.h"
#include "platform/vsan.h"
#include "support/msg_ptr.h"

// calloc of this process, so that one chosen allocation can be made to fail. memset is
// called through a volatile pointer so that the compiler cannot fold malloc and memset back
// into a call of calloc.
namespace {
// The tests fill a zeroed request payload through Request, either by field name or at a raw byte
// offset, wrap it in a message that may be cut short, and check what the request accessors return
// for it. Tables of scalar and text fields drive the same checks over whole, cut and null
// messages. The calloc defined here serves the whole process, and a test arms it through
// g_fail_calloc_bytes to make one allocation fail.
size_t g_fail_calloc_bytes = 0;  // 0: none
void *(*volatile g_memset)(void *, int, size_t) = std::memset;
}  // namespace

extern "C" void *calloc(size_t count, size_t size) {
  // Without this check the product could wrap and yield a block smaller than asked for. The test
  // of size keeps the division from dividing by zero.
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  // The total byte count alone picks the call that fails. The hook disarms itself at the first
  // match, so later allocations of that size succeed and a test can read the 0 as proof that it
  // fired.
  if (g_fail_calloc_bytes != 0 && count * size == g_fail_calloc_bytes) {
    g_fail_calloc_bytes = 0;
    return nullptr;
  }
  void *block = std::malloc(count * size);
  if (block != nullptr) g_memset(block, 0, count * size);
  return block;
}

namespace {

using acfg_test::MsgPtr;

// A request payload with room for ifindex_slots interface indexes, zero-filled.
class Request {
 public:
  // The storage is made of 32-bit words so that the payload struct and the index array laid over
  // it are aligned. The division drops any remainder, so the fixed size has to be a multiple of 4.
  explicit Request(size_t ifindex_slots = 0)
      : words_((ACFG_REQ_FIXED_SIZE + 4 * ifindex_slots) / 4, 0) {}

  // Points into words_, which is not resized after construction, so writes through it land in the
  // bytes that message() sends.
  acfg_req_payload *operator->() { return reinterpret_cast<acfg_req_payload *>(words_.data()); }
  size_t size() const { return words_.size() * 4; }
  unsigned char *bytes() { return reinterpret_cast<unsigned char *>(words_.data()); }

  // The payload as a received message, cut to its first size bytes when size is given.
  MsgPtr message(size_t cut_size = SIZE_MAX) {
    // The default of SIZE_MAX, like any cut beyond the end, gives the whole payload.
    const size_t n = std::min(cut_size, size());
    return MsgPtr(msg_create(ACFG_OPC_REQUEST, 10, words_.data(), static_cast<uint32_t>(n)));
  }

 private:
  std::vector<uint32_t> words_;
};

// The count is used only when there is an array, so a list with count -1 and a null array compares
// as empty.
std::vector<uint32_t> list_entries(const acfg_ifindex_list &list) {
  return list.ifindexes != nullptr
             ? std::vector<uint32_t>(list.ifindexes, list.ifindexes + list.count)
             : std::vector<uint32_t>{};
}

// ---- Scalar fields, whole and cut short ---------------------------------------------

struct ScalarField {
  const char *name;
  size_t offset;
  // One common result type lets a single loop check all rows; accessors that return another type
  // are wrapped in lambdas that cast.
  uint32_t (*read)(const msg_t *);
};

uint32_t read_property(const msg_t *m) {
  // Starts at a value that is neither 0 nor 1, so an output left unwritten fails the comparison.
  // The 0xBAD below does the same for an error return.
  uint8_t out = 7;
  const int32_t rc = acfg_req_is_property_set(m, 0x100, &out);
  return rc == 0 ? out : 0xBAD;
}

// Offset 1052 appears twice because two accessors read that field. Offset 1056 is treated as one
// byte wide where the value is written, where it is expected and where cuts are judged, so another
// one-byte field needs a change in all three.
const ScalarField kScalars[] = {
    {"filter_mode", 1040, acfg_qel_execution_filter_mode_get},
    {"cfg_type", 1044, [](const msg_t *m) { return static_cast<uint32_t>(acfg_cfg_type_get(m)); }},
    {"display_type", 1048, acfg_cfg_display_type_get},
    {"display_subtype", 1052, acfg_cfg_display_subtype_get},
    {"display_subtype (req)", 1052, acfg_req_cfg_display_subtype_get},
    {"excl_provision", 1056,
     [](const msg_t *m) { return static_cast<uint32_t>(acfg_req_is_excl_provision(m)); }},
    {"comp_id", 1060, acfg_comp_id_get},
    {"sap", 1068, acfg_sap_get},
    {"properties", 1036, read_property},
};

// Each field holds a value of its own, written at its documented offset.
Request request_with_distinct_scalars() {
  Request r;
  for (const ScalarField &f : kScalars) {
    // Different offsets give different values, so an accessor that reads a neighbour is caught:
    // 1044 gives 3133 and 1048 gives 3145. The properties word instead gets the one bit that
    // read_property asks for.
    const uint32_t value =
        f.read == read_property ? 0x100 : static_cast<uint32_t>(f.offset) * 3 + 1;
    // For the one-byte field this copies the first byte of the value in memory, which is the low
    // byte on a little-endian machine: 1056 gives 3169, or 0xC61, and 0x61 is stored.
    std::memcpy(r.bytes() + f.offset, &value, f.offset == 1056 ? 1 : 4);
  }
  return r;
}

uint32_t expected_value(const ScalarField &f) {
  if (f.read == read_property) return 1;
  const uint32_t value = static_cast<uint32_t>(f.offset) * 3 + 1;
  return f.offset == 1056 ? (value & 0xFF) : value;
}

TEST(RequestScalars, ReadFromTheirOffsets) {
  Request r = request_with_distinct_scalars();
  MsgPtr m = r.message();
  for (const ScalarField &f : kScalars) EXPECT_EQ(f.read(m.get()), expected_value(f)) << f.name;
}

TEST(RequestScalars, FieldsBeyondAShortPayloadReadAsZero) {
  Request r = request_with_distinct_scalars();
  // The cuts fall inside fields and on their edges: 1043 leaves filter_mode one byte short, 1046
  // and 1062 halve cfg_type and comp_id, 1056 ends just before the one-byte field, and 1072 just
  // completes sap.
  for (size_t cut : {0u, 1043u, 1046u, 1056u, 1062u, 1072u}) {
    MsgPtr m = r.message(cut);
    for (const ScalarField &f : kScalars) {
      // A field counts as present only when its last byte is; a partly received one is expected to
      // read as 0, not as the bytes that did arrive.
      const size_t end = f.offset + (f.offset == 1056 ? 1 : 4);
      EXPECT_EQ(f.read(m.get()), end <= cut ? expected_value(f) : 0u) << f.name << " cut " << cut;
    }
  }
  for (const ScalarField &f : kScalars) EXPECT_EQ(f.read(nullptr), 0u) << f.name;
}

TEST(RequestScalars, PropertyTestWithMaskZeroOrMissingOut) {
  Request r;
  // With all bits set, the 0 expected for mask 0 can come only from the mask.
  r->properties = 0xFFFFFFFFu;
  MsgPtr m = r.message();
  uint8_t out = 1;
  EXPECT_EQ(acfg_req_is_property_set(m.get(), 0, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(acfg_req_is_property_set(m.get(), 1, nullptr), 0);
}

// ---- Excluded SAPs ------------------------------------------------------------------

TEST(RequestExclSaps, OnlyTheCountedEntriesExclude) {
  struct Case {
    uint32_t count;
    uint32_t sap;
    int32_t excluded;
  } cases[] = {
      {0, 10, 0},     {0, 0, 0}, {3, 10, 1},   {3, 30, 1},
      {3, 40, 0},     {3, 0, 0}, {256, 77, 1},  // the last entry
      {1000, 77, 1},                            // a count above 256 is taken as 256 ...
      {1000, 1000, 0}  // ... so the count word behind the entries is never read as one
  };
  for (const Case &c : cases) {
    // Entries that are not set stay 0, so the rows with SAP 0 check that unused entries do not
    // exclude it. SAP 40 sits in the entry right behind a count of 3.
    Request r;
    r->excl_saps[0] = 10;
    r->excl_saps[1] = 20;
    r->excl_saps[2] = 30;
    r->excl_saps[3] = 40;
    r->excl_saps[255] = 77;
    r->excl_sap_count = c.count;
    MsgPtr m = r.message();
    EXPECT_EQ(acfg_is_sap_excluded(m.get(), c.sap), c.excluded) << c.count << " " << c.sap;
  }
}

TEST(RequestExclSaps, PayloadCutBeforeTheCountExcludesNothing) {
  Request r;
  r->excl_saps[0] = 10;
  r->excl_sap_count = 1;
  // The count word takes bytes 2096 to 2099, behind the entries. The second cut keeps SAP 10 in
  // the list but drops the count. Each temporary message lives until its full expression ends, so
  // the raw pointer is valid during the call.
  EXPECT_EQ(acfg_is_sap_excluded(r.message(2096 + 4).get(), 10), 1);
  EXPECT_EQ(acfg_is_sap_excluded(r.message(2096).get(), 10), 0);
}

// ---- VLANs and VSANs -----------------------------------------------------------------

TEST(RequestVlans, AllVlansBitAndCopy) {
  Request r;
  // A length unlike the 512 expected from the copy below, which shows that the copy does not take
  // it over.
  r->vlan_bmp_len = 17;
  r->vlan_bits[0] = 0x80;  // VLAN 0
  // Bits run from the most significant down: VLAN 9 is byte 9 / 8 = 1, bit 9 % 8 = 1, hence 0x80
  // >> 1 = 0x40.
  r->vlan_bits[1] = 0x40;  // VLAN 9
  // The bitmap starts at offset 524, so its byte 511 is payload byte 1035 and holds VLANs 4088 to
  // 4095.
  r.bytes()[1035] = 0x80;  // VLAN 4088 only
  EXPECT_EQ(acfg_gen_is_per_vlan(r.message().get()), 1);
  r.bytes()[1035] = 0x01;  // VLAN 4095: all VLANs
  EXPECT_EQ(acfg_gen_is_per_vlan(r.message().get()), 0);
  // The cut drops byte 1035 and the all-VLANs bit with it, so the request counts as per VLAN
  // again.
  EXPECT_EQ(acfg_gen_is_per_vlan(r.message(1035).get()), 1);

  acfg_vlan_bmp bmp;
  // A non-zero fill makes bytes that the copy fails to write show up in the comparison.
  std::memset(&bmp, 0xEE, sizeof bmp);
  acfg_req_vlan_list_get(r.message().get(), &bmp);
  EXPECT_EQ(bmp.len, 512u);
  EXPECT_EQ(std::memcmp(bmp.bits, r->vlan_bits, sizeof bmp.bits), 0);

  std::memset(&bmp, 0xEE, sizeof bmp);
  // The request has bits set in bytes 1 and 511 as well; both must come out as 0 once they are cut
  // off.
  acfg_req_vlan_list_get(r.message(524 + 1).get(), &bmp);  // only the first byte present
  EXPECT_EQ(bmp.len, 512u);
  EXPECT_EQ(bmp.bits[0], 0x80);
  EXPECT_EQ(bmp.bits[1], 0);
  EXPECT_EQ(bmp.bits[511], 0);
  acfg_req_vlan_list_get(r.message().get(), nullptr);
}

TEST(RequestVsans, AllVsansBitAndCopy) {
  Request r;
  auto *set = reinterpret_cast<vsan_set_t *>(r->vsan_set);
  // The set lies inside the payload, so the vsan calls edit the request in place.
  vsan_set_init(set);
  vsan_set_add(set, 12);
  EXPECT_EQ(acfg_gen_is_per_vsan(r.message().get()), 1);

  vsan_set_t copy;
  std::memset(&copy, 0xEE, sizeof copy);
  EXPECT_EQ(acfg_req_vsan_list_get(r.message().get(), &copy), 0);
  EXPECT_EQ(std::memcmp(&copy, set, sizeof copy), 0);

  vsan_set_add(set, ACFG_REQ_ALL_VSANS_BIT);
  EXPECT_EQ(acfg_gen_is_per_vsan(r.message().get()), 0);
  EXPECT_EQ(acfg_gen_is_per_vsan(r.message(4 + 515).get()), 1);  // the bit's byte is cut off

  std::memset(&copy, 0xEE, sizeof copy);
  // The cut keeps the first 8 bytes of the set, which hold VSAN 12. The all-VSANs bit is still set
  // in the request but lies beyond them.
  EXPECT_EQ(acfg_req_vsan_list_get(r.message(4 + 8).get(), &copy), 0);
  EXPECT_TRUE(vsan_set_test(&copy, 12));
  EXPECT_FALSE(vsan_set_test(&copy, ACFG_REQ_ALL_VSANS_BIT));
  EXPECT_EQ(acfg_req_vsan_list_get(r.message().get(), nullptr), -1);
}

// ---- Interface indexes ---------------------------------------------------------------

TEST(RequestIfindexes, CountsAndCopies) {
  struct Case {
    int32_t count;
    size_t slots;  // indexes the payload holds
    int32_t want_count;
    std::vector<uint32_t> want;
  } cases[] = {
      {-1, 0, -1, {}},   {0, 2, 0, {}},
      {2, 2, 2, {5, 9}}, {1, 2, 1, {5}},
      {5, 2, 2, {5, 9}},  // promises more than it holds
      {2, 0, 0, {}},     {INT32_MAX, 2, 2, {5, 9}},
  };
  // A negative count is passed on with no array, while a count above the slots is lowered to what
  // the payload holds: INT32_MAX with 2 slots gives 2.
  for (const Case &c : cases) {
    Request r(c.slots);
    r->ifindex_count = c.count;
    if (c.slots >= 2) {
      r->ifindexes()[0] = 5;
      r->ifindexes()[1] = 9;
    }
    // The list starts with an old count and a pointer to a local variable, so the accessor has to
    // replace both and must not free the old array.
    uint32_t stale = 0;
    acfg_ifindex_list list{77, &stale};
    acfg_req_ifindex_list_get(r.message().get(), &list);
    EXPECT_EQ(list.count, c.want_count) << c.count;
    EXPECT_EQ(list_entries(list), c.want) << c.count;
    EXPECT_EQ(list.ifindexes == nullptr, c.want.empty()) << c.count;
    for (uint32_t ifindex : c.want) EXPECT_EQ(acfg_is_ifindex_present(&list, ifindex), 1);
    EXPECT_EQ(acfg_is_ifindex_present(&list, 7), 0);
    // The caller owns the array. It is null for the empty cases, which free accepts.
    std::free(list.ifindexes);
  }
}

TEST(RequestIfindexes, FailedAllocationLeavesAnEmptyList) {
  Request r(3);
  r->ifindex_count = 3;
  r->ifindexes()[2] = 4;
  acfg_ifindex_list list{};
  // Three indexes of 4 bytes make a request for 12 bytes. The check after the call proves that the
  // failure took place, so the empty list is not a chance result.
  g_fail_calloc_bytes = 3 * sizeof(uint32_t);
  acfg_req_ifindex_list_get(r.message().get(), &list);
  EXPECT_EQ(g_fail_calloc_bytes, 0u) << "the array was not allocated with calloc";
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.ifindexes, nullptr);
  EXPECT_EQ(acfg_is_ifindex_present(&list, 4), 0);
}

TEST(RequestIfindexes, PresenceNeedsAListAndItsArray) {
  uint32_t entries[] = {3, 8};
  // The array holds the index that is looked for, so only the negative count can make the answer
  // 0.
  const acfg_ifindex_list negative{-1, entries};
  const acfg_ifindex_list no_array{2, nullptr};
  const acfg_ifindex_list one{1, entries};
  EXPECT_EQ(acfg_is_ifindex_present(nullptr, 3), 0);
  EXPECT_EQ(acfg_is_ifindex_present(&negative, 3), 0);
  EXPECT_EQ(acfg_is_ifindex_present(&no_array, 3), 0);
  EXPECT_EQ(acfg_is_ifindex_present(&one, 3), 1);
  // The array holds 8 too, but behind the single counted entry.
  EXPECT_EQ(acfg_is_ifindex_present(&one, 8), 0);
  acfg_req_ifindex_list_get(nullptr, nullptr);
}

// ---- Text fields ---------------------------------------------------------------------

struct TextField {
  const char *name;
  size_t offset;
  size_t field_size;
  // Kept apart from field_size because they can differ: vty_name has 204 bytes in the payload but
  // is copied to a buffer of 200.
  size_t dst_size;
  char *(*get)(const msg_t *, char *);
};

const TextField kTexts[] = {
    {"profile_name", 2356, 128, 128, acfg_req_profile_name_get},
    {"plist_name", 2484, 128, 128, acfg_req_plist_name_get},
    {"vty_name", 2868, 204, 200, acfg_req_get_vtyname},
};

// Must not be NUL, or a missing terminator, missing padding or an overrun would go unnoticed.
constexpr char kSentinel = '\x5A';

// What get() leaves in a destination of dst_size bytes plus one sentinel byte.
std::string copy_out(const TextField &f, const msg_t *m) {
  std::vector<char> dst(f.dst_size + 1, kSentinel);
  EXPECT_EQ(f.get(m, dst.data()), dst.data()) << f.name;
  EXPECT_EQ(dst[f.dst_size], kSentinel) << f.name << ": written past its buffer";
  EXPECT_EQ(dst[f.dst_size - 1], '\0') << f.name << ": not terminated";
  const std::string text(dst.data());
  // The rest of the buffer must be cleared too, so no old bytes remain behind the text.
  for (size_t i = text.size(); i < f.dst_size; ++i)
    EXPECT_EQ(dst[i], '\0') << f.name << " byte " << i;
  return text;
}

TEST(RequestText, CopiedUpToTheTerminatorAndPadded) {
  for (const TextField &f : kTexts) {
    Request r;
    // Nine bytes are the eight letters and their NUL.
    std::memcpy(r.bytes() + f.offset, "ethernet", 9);
    EXPECT_EQ(copy_out(f, r.message().get()), "ethernet");
    const std::string longest(f.dst_size - 1, 'v');  // 127, or 199 for vty_name
    std::memcpy(r.bytes() + f.offset, longest.c_str(), longest.size() + 1);
    EXPECT_EQ(copy_out(f, r.message().get()), longest) << f.name;
    EXPECT_EQ(f.get(r.message().get(), nullptr), nullptr);
  }
}

TEST(RequestText, UnterminatedOrCutFieldsStayWithinTheirBuffers) {
  for (const TextField &f : kTexts) {
    Request r;
    // Fills the whole field, so the copy has to stop at the buffer's limit: 204 bytes of vty_name
    // give 199 characters and a NUL.
    std::memset(r.bytes() + f.offset, 'x', f.field_size);  // no terminator anywhere
    EXPECT_EQ(copy_out(f, r.message().get()), std::string(f.dst_size - 1, 'x')) << f.name;
    // Three bytes of the field arrive without a terminator; the copy ends with the payload and
    // adds its own.
    EXPECT_EQ(copy_out(f, r.message(f.offset + 3).get()), "xxx") << f.name;
    EXPECT_EQ(copy_out(f, r.message(f.offset).get()), "") << f.name;
    EXPECT_EQ(copy_out(f, nullptr), "") << f.name;
  }
}

// ---- Process information ---------------------------------------------------------------

TEST(RequestPinfo, ConfigurationTypeFromTheFlagWord) {
  struct Case {
    uint32_t flags;
    int32_t type;
  } cases[] = {{0x3, 2}, {0x2, 2}, {0x1, 1}, {0, 1}, {0xFFFFFFFDu, 1}};
  // The flag word is the last one in the record. The words before it have all bits set, so reading
  // one of them would give type 2 and fail the rows that expect 1.
  std::vector<uint32_t> record(ACFG_PINFO_FLAGS_OFFSET / 4 + 1, 0xFFFFFFFFu);
  // Only bit 1 decides: 0x3 and 0x2 give type 2, while 0xFFFFFFFD, with each bit but that one set,
  // gives 1.
  for (const Case &c : cases) {
    record[ACFG_PINFO_FLAGS_OFFSET / 4] = c.flags;
    EXPECT_EQ(acfg_pinfo_cfg_type_get(reinterpret_cast<const acfg_pinfo *>(record.data())), c.type)
        << c.flags;
  }
  EXPECT_EQ(acfg_pinfo_cfg_type_get(nullptr), 1);
}

}  // namespace

namespace {

// The family's argument rule: a null message reads as an empty payload, a null output is
// left alone, a null pinfo is type 1.
TEST(RequestArguments, NullMessageOutputOrRecordFollowsTheFamilyRule) {
  struct Case {
    const char *call;
    // Wide enough for both signed and unsigned 32-bit results, so -1 stays distinct from
    // 0xFFFFFFFF.
    int64_t got;
    int64_t expected;
  };
  uint8_t out = 7;
  vsan_set_t set;
  // Starts with all bits set, so the later test of VSAN 1 shows that the call cleared the set.
  std::memset(&set, 0xFF, sizeof set);
  acfg_vlan_bmp bmp{};
  acfg_ifindex_list list{5, nullptr};
  char text[ACFG_REQ_VTY_NAME_MAX];
  std::memset(text, 'x', sizeof text);
  // An initializer list is evaluated from first to last, and some rows read what the call in an
  // earlier row wrote: the property's out, the emptied set and the emptied text. Such rows must
  // stay behind their calls.
  const Case cases[] = {
      {"comp_id", acfg_comp_id_get(nullptr), 0},
      {"sap", acfg_sap_get(nullptr), 0},
      {"cfg_type", acfg_cfg_type_get(nullptr), 0},
      {"display_type", acfg_cfg_display_type_get(nullptr), 0},
      {"display_subtype", acfg_cfg_display_subtype_get(nullptr), 0},
      {"req display_subtype", acfg_req_cfg_display_subtype_get(nullptr), 0},
      {"filter_mode", acfg_qel_execution_filter_mode_get(nullptr), 0},
      {"excl_provision", acfg_req_is_excl_provision(nullptr), 0},
      {"property, null message", acfg_req_is_property_set(nullptr, 1, &out), 0},
      {"property, its out", out, 0},
      {"property, null out", acfg_req_is_property_set(nullptr, 1, nullptr), 0},
      {"sap excluded", acfg_is_sap_excluded(nullptr, 5), 0},
      {"per vsan", acfg_gen_is_per_vsan(nullptr), 1},
      {"vsan list, null set", acfg_req_vsan_list_get(nullptr, nullptr), -1},
      {"vsan list, null message", acfg_req_vsan_list_get(nullptr, &set), 0},
      {"vsan list, emptied", vsan_set_test(&set, 1), 0},
      {"per vlan", acfg_gen_is_per_vlan(nullptr), 1},
      {"ifindex present, null list", acfg_is_ifindex_present(nullptr, 1), 0},
      {"ifindex present, null array", acfg_is_ifindex_present(&list, 1), 0},
      {"profile name, null dst", acfg_req_profile_name_get(nullptr, nullptr) == nullptr, 1},
      {"plist name, null dst", acfg_req_plist_name_get(nullptr, nullptr) == nullptr, 1},
      {"vty name, null dst", acfg_req_get_vtyname(nullptr, nullptr) == nullptr, 1},
      {"vty name, null message", acfg_req_get_vtyname(nullptr, text) == text, 1},
      {"vty name, emptied", text[0], 0},
      {"pinfo", acfg_pinfo_cfg_type_get(nullptr), 1},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.expected) << c.call;
  acfg_req_vlan_list_get(nullptr, nullptr);  // ignored
  acfg_req_vlan_list_get(nullptr, &bmp);
  EXPECT_EQ(bmp.len, 512u);
  acfg_req_ifindex_list_get(nullptr, nullptr);  // ignored
  // The list still has its count of 5 here, so the 0 checked next comes from this call.
  acfg_req_ifindex_list_get(nullptr, &list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.ifindexes, nullptr);
}

}  // namespace
