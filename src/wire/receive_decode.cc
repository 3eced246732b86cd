// Decoding of a response body into plain records.
//
// The body, as src/wire/encode.cc describes it: status word, array length word n, then n
// bytes of records, each a type word, a length word, the value and padding to a multiple
// of 4. Two passes over the records: the first checks that each lies wholly
// inside the n bytes and counts the records of each type, which bounds every list, so
// that one block holds all decoded records; the second checks the order of each
// element's records and fills the lists. Every read is bounded by the first pass.
#include <cstdint>
#include <cstdlib>

#include "acfg/encode.h"
#include "acfg/receive.h"
#include "util/unaligned.h"
#include "wire/record.h"

using acfg::unaligned::load;

namespace {

constexpr uint32_t kBodyHead = 8;
constexpr uint32_t kTypes = ACFG_TLV_KEY + 1;

struct Record {
  uint32_t offset;  // body offset of its header
  uint32_t type;
  uint32_t length;
  uint32_t room;  // bytes it takes, padding included
  const uint8_t *value;
};

bool known_type(uint32_t type) {
  return type < kTypes && type != 4;
}

// Walks the records of the array; stops at the first one that does not lie wholly
// inside the area or has an unknown type.
class RecordReader {
 public:
  RecordReader(const uint8_t *body, uint32_t end) : body_(body), end_(end) {}

  bool at_end() const { return pos_ == end_; }
  uint32_t offset() const { return pos_; }

  // The record at the current position, without moving; false when it is broken.
  bool peek(Record *rec) const {
    const uint32_t left = end_ - pos_;
    if (left < TLV32_HDR_LEN) return false;
    rec->offset = pos_;
    rec->type = load(body_ + pos_);
    rec->length = load(body_ + pos_, 4);
    rec->value = body_ + pos_ + TLV32_HDR_LEN;
    if (!known_type(rec->type) || rec->length > left - TLV32_HDR_LEN) return false;
    rec->room = acfg::wire::record_room(rec->length);
    return rec->room <= left;
  }

  void skip(const Record &rec) { pos_ += rec.room; }

 private:
  const uint8_t *body_;
  uint32_t end_;
  uint32_t pos_ = kBodyHead;
};

// The block that holds the decoded result: the head record, then one array per kind.
// Reckoned in 64 bits: on a 32-bit host a large body could need more than size_t holds.
struct Layout {
  uint64_t elems, deps, intfs, keystrs, keys, size;
};

uint64_t align_up(uint64_t n) {
  return (n + alignof(max_align_t) - 1) & ~uint64_t{alignof(max_align_t) - 1};
}

Layout layout_of(const uint32_t (&count)[kTypes]) {
  Layout l{};
  uint64_t at = align_up(sizeof(acfg_rsp_decoded));
  const auto place = [&at](uint64_t n, uint64_t each) {
    const uint64_t start = at;
    at = align_up(at + n * each);
    return start;
  };
  l.elems = place(count[ACFG_TLV_ELEM], sizeof(acfg_rsp_elem));
  l.deps = place(count[ACFG_TLV_DEPENDENCY], sizeof(acfg_rsp_dep));
  l.intfs = place(count[ACFG_TLV_IFINDEX], sizeof(acfg_rsp_intf));
  l.keystrs = place(count[ACFG_TLV_KEYSTR], sizeof(acfg_rsp_keystr));
  // A key takes two type-7 records; the parse stores a key only once it is whole.
  l.keys = place(count[ACFG_TLV_KEY] / 2, sizeof(acfg_rsp_key));
  l.size = at;
  return l;
}

template <typename T>
T *at(void *block, uint64_t offset) {
  return reinterpret_cast<T *>(static_cast<char *>(block) + offset);
}

// The second pass: the records of each element in their order, into the lists.
class ElementParser {
 public:
  ElementParser(RecordReader reader, void *block, const Layout &l)
      : in_(reader),
        has_next_(in_.peek(&next_)),
        elems_(at<acfg_rsp_elem>(block, l.elems)),
        deps_(at<acfg_rsp_dep>(block, l.deps)),
        intfs_(at<acfg_rsp_intf>(block, l.intfs)),
        keystrs_(at<acfg_rsp_keystr>(block, l.keystrs)),
        keys_(at<acfg_rsp_key>(block, l.keys)) {}

  // The number of elements; false with *fault set at the first record out of order.
  bool parse(uint32_t *elem_count, uint32_t *fault) {
    uint32_t n = 0;
    while (!in_.at_end()) {
      if (!element(&elems_[n])) {
        *fault = fault_;
        return false;
      }
      ++n;
    }
    *elem_count = n;
    return true;
  }

 private:
  // Takes the next record when it has the type (and, if not 0, the exact length).
  bool take(uint32_t type, Record *rec, uint32_t length = 0) {
    if (!next_is(type) || (length != 0 && next_.length != length)) {
      fault_ = in_.offset();
      return false;
    }
    *rec = next_;
    in_.skip(next_);
    // The first pass has proved every record whole, so peek fails only at the end.
    has_next_ = in_.peek(&next_);
    return true;
  }

  bool next_is(uint32_t type) const { return has_next_ && next_.type == type; }

  // A text record: its value must end in the NUL that the sender counts.
  bool take_text(uint32_t type, const char **text, uint32_t *len) {
    const uint32_t start = in_.offset();
    Record rec{};
    if (!take(type, &rec)) return false;
    if (rec.length == 0 || rec.value[rec.length - 1] != '\0') {
      fault_ = start;
      return false;
    }
    *text = reinterpret_cast<const char *>(rec.value);
    *len = rec.length - 1;
    return true;
  }

  bool take_word(uint32_t type, uint32_t *word) {
    Record rec{};
    if (!take(type, &rec, sizeof *word)) return false;
    *word = load(rec.value);
    return true;
  }

  bool element(acfg_rsp_elem *e) {
    Record rec{};
    if (!take(ACFG_TLV_ELEM, &rec, ACFG_TLV_ELEM_LEN)) return false;
    e->uuid = load(rec.value);
    e->elem_id = load(rec.value, 4);
    e->elem_arg = load(rec.value, 8);
    e->flags = load(rec.value, 12);
    e->is_tlv = load(rec.value, 16);

    e->deps = deps_;
    for (; next_is(ACFG_TLV_DEPENDENCY); ++e->dep_count) {
      if (!take(ACFG_TLV_DEPENDENCY, &rec, ACFG_TLV_DEPENDENCY_LEN)) return false;
      acfg_rsp_dep *d = deps_++;
      d->dep_uuid = load(rec.value);
      d->dep_elem_id = load(rec.value, 4);
      d->conditional = load(rec.value, 8);
    }
    if (!take_text(ACFG_TLV_TEXT, &e->text, &e->text_len)) return false;
    if (next_is(ACFG_TLV_MESSAGE)) {
      take(ACFG_TLV_MESSAGE, &rec);
      e->saved_msg = rec.value;
      e->saved_msg_len = rec.length;
    }

    // Each entry is parsed whole before it takes a slot, so that no list outgrows the
    // count of its leading records that the first pass made.
    e->intfs = intfs_;
    for (acfg_rsp_intf i{}; next_is(ACFG_TLV_IFINDEX); ++e->intf_count, i = {}) {
      if (!intf(&i)) return false;
      *intfs_++ = i;
    }
    e->keystrs = keystrs_;
    for (acfg_rsp_keystr k{}; next_is(ACFG_TLV_KEYSTR); ++e->keystr_count) {
      if (!take_text(ACFG_TLV_KEYSTR, &k.key, &k.key_len) ||
          !take_text(ACFG_TLV_TEXT, &k.text, &k.text_len))
        return false;
      *keystrs_++ = k;
    }
    e->keys = keys_;
    for (acfg_rsp_key k{}; next_is(ACFG_TLV_KEY); ++e->key_count) {
      if (!take_word(ACFG_TLV_KEY, &k.id) || !take_text(ACFG_TLV_KEY, &k.lines, &k.lines_len) ||
          !take_text(ACFG_TLV_TEXT, &k.key, &k.key_len))
        return false;
      *keys_++ = k;
    }
    // An element ends where the next begins.
    if (!in_.at_end() && !next_is(ACFG_TLV_ELEM)) {
      fault_ = in_.offset();
      return false;
    }
    return true;
  }

  // An interface index and its value: text, a message, or none when the sender refused
  // the message.
  bool intf(acfg_rsp_intf *i) {
    if (!take_word(ACFG_TLV_IFINDEX, &i->ifindex)) return false;
    if (next_is(ACFG_TLV_TEXT)) {
      const char *text;
      if (!take_text(ACFG_TLV_TEXT, &text, &i->size)) return false;
      i->kind = ACFG_RSP_INTF_TEXT;
      i->data = text;
    } else if (next_is(ACFG_TLV_MESSAGE)) {
      Record rec{};
      take(ACFG_TLV_MESSAGE, &rec);
      i->kind = ACFG_RSP_INTF_MSG;
      i->data = rec.value;
      i->size = rec.length;
    }
    return true;
  }

  RecordReader in_;
  Record next_{};  // the record at in_'s position, when has_next_
  bool has_next_;
  acfg_rsp_elem *elems_;
  acfg_rsp_dep *deps_;
  acfg_rsp_intf *intfs_;
  acfg_rsp_keystr *keystrs_;
  acfg_rsp_key *keys_;
  uint32_t fault_ = 0;
};

// The first pass: every record whole and of a known type; their number per type.
bool records_count(RecordReader in, uint32_t (&count)[kTypes], uint32_t *fault) {
  Record rec{};
  while (!in.at_end()) {
    if (!in.peek(&rec)) {
      *fault = in.offset();
      return false;
    }
    ++count[rec.type];
    in.skip(rec);
  }
  return true;
}

}  // namespace

uint32_t acfg_rsp_body_decode(const uint8_t *body, uint32_t size, acfg_rsp_decoded **out,
                              uint32_t *fault_offset) {
  if (body == nullptr || out == nullptr || fault_offset == nullptr) return ACFG_E_INVALID;
  *out = nullptr;
  *fault_offset = 0;
  if (size < kBodyHead) return ACFG_E_RSP_TRUNCATED;
  const uint32_t used = load(body, 4);
  if (used > size - kBodyHead) {
    *fault_offset = 4;
    return ACFG_E_RSP_MALFORMED;
  }
  const RecordReader records(body, kBodyHead + used);
  uint32_t count[kTypes] = {};
  if (!records_count(records, count, fault_offset)) return ACFG_E_RSP_MALFORMED;

  const Layout layout = layout_of(count);
  void *block = layout.size <= SIZE_MAX ? std::calloc(1, layout.size) : nullptr;
  if (block == nullptr) return ACFG_E_NOMEM;
  auto *decoded = static_cast<acfg_rsp_decoded *>(block);
  decoded->status = load(body);
  decoded->elems = at<acfg_rsp_elem>(block, layout.elems);
  if (!ElementParser(records, block, layout).parse(&decoded->elem_count, fault_offset)) {
    std::free(block);
    return ACFG_E_RSP_MALFORMED;
  }
  *out = decoded;
  return ACFG_OK;
}

void acfg_rsp_decoded_cleanup(acfg_rsp_decoded *decoded) {
  std::free(decoded);
}
