// Decoding of a response body into plain records.
//
// The body, as src/wire/encode.cc describes it: status word, array length word n, then n
// bytes of records, each a type word, a length word, the value and padding to a multiple
// of 4. One pass reads each record header once: it checks that the record lies wholly
// inside the n bytes, checks the order of each element's records and fills the lists of
// one block, which grows when a list outgrows the room first reckoned from n. At the first
// record out of order the pass only goes on checking that the rest are whole, so that a
// cut record or unknown type anywhere is the fault reported, before any order fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "acfg/encode.h"
#include "acfg/receive.h"
#include "util/unaligned.h"
#include "wire/body_layout.h"
#include "wire/record.h"

using acfg::unaligned::load;
namespace layout = acfg::wire::layout;

namespace {

struct Record {
  uint32_t offset;  // body offset of its header
  uint32_t type;
  uint32_t length;
  uint32_t room;  // bytes it takes, padding included
  const uint8_t *value;
};

bool known_type(uint32_t type) {
  switch (type) {
    case ACFG_TLV_ELEM:
    case ACFG_TLV_DEPENDENCY:
    case ACFG_TLV_TEXT:
    case ACFG_TLV_IFINDEX:
    case ACFG_TLV_MESSAGE:
    case ACFG_TLV_KEYSTR:
    case ACFG_TLV_KEY:
      return true;
    default:
      return false;
  }
}

// Word w of a record's value.
uint32_t word(const Record &rec, uint32_t w) {
  return load(rec.value, w * layout::kWord);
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
    rec->type = load(body_ + pos_, layout::kTypeAt);
    rec->length = load(body_ + pos_, layout::kLengthAt);
    rec->value = body_ + pos_ + TLV32_HDR_LEN;
    if (!known_type(rec->type) || rec->length > left - TLV32_HDR_LEN) return false;
    rec->room = acfg::wire::record_room(rec->length);
    return rec->room <= left;
  }

  void skip(const Record &rec) { pos_ += rec.room; }

 private:
  const uint8_t *body_;
  uint32_t end_;
  uint32_t pos_ = ACFG_RSP_BODY_HEAD_SIZE;
};

// The block that holds the decoded result: the head record, then one list per kind, each
// with room for cap entries. Reckoned in 64 bits: on a 32-bit host a large body could need
// more than size_t holds.
enum Kind { kElems, kDeps, kIntfs, kKeystrs, kKeys, kKinds };

constexpr uint64_t kEntrySize[kKinds] = {sizeof(acfg_rsp_elem), sizeof(acfg_rsp_dep),
                                         sizeof(acfg_rsp_intf), sizeof(acfg_rsp_keystr),
                                         sizeof(acfg_rsp_key)};

uint64_t align_up(uint64_t n) {
  return (n + alignof(max_align_t) - 1) & ~uint64_t{alignof(max_align_t) - 1};
}

struct Layout {
  uint64_t cap[kKinds];
  uint64_t offset[kKinds];
  uint64_t size;

  void place() {
    uint64_t at = align_up(sizeof(acfg_rsp_decoded));
    for (int k = 0; k < kKinds; ++k) {
      offset[k] = at;
      at = align_up(at + cap[k] * kEntrySize[k]);
    }
    size = at;
  }
};

// The first room: about one element per 128 body bytes and one entry of each other kind per
// 256 (the workloads have 130 to 200 bytes per element); a list that outgrows it doubles.
Layout first_layout(uint32_t used) {
  Layout l{};
  l.cap[kElems] = used / 128 + 4;
  for (int k = kDeps; k < kKinds; ++k) l.cap[k] = used / 256 + 4;
  l.place();
  return l;
}

// The records of each element in their order, into the lists of the block.
class ElementParser {
 public:
  ElementParser(RecordReader reader, const Layout &l)
      : in_(reader), has_next_(in_.peek(&next_)), layout_(l) {}
  ~ElementParser() { std::free(block_); }

  // The decoded result, which the caller then owns. Otherwise null with the status and,
  // for ACFG_E_RSP_MALFORMED, *fault set.
  acfg_rsp_decoded *parse(uint32_t status_word, uint32_t *status, uint32_t *fault) {
    if (layout_.size <= SIZE_MAX) block_ = std::malloc(layout_.size);
    if (block_ == nullptr) {
      out_of_memory_ = true;
      return fail(status, fault);
    }
    while (!in_.at_end()) {
      acfg_rsp_elem e{};
      if (!element(&e) || !push(kElems, e)) return fail(status, fault);
    }
    auto *decoded = static_cast<acfg_rsp_decoded *>(block_);
    decoded->status = status_word;
    decoded->elem_count = static_cast<uint32_t>(count_[kElems]);
    decoded->elems = list<acfg_rsp_elem>(kElems);
    link_lists();
    block_ = nullptr;
    *status = ACFG_OK;
    return decoded;
  }

 private:
  template <typename T>
  T *list(Kind k) const {
    return reinterpret_cast<T *>(static_cast<char *>(block_) + layout_.offset[k]);
  }

  // Appends an entry; false when the block cannot grow.
  template <typename T>
  bool push(Kind k, const T &entry) {
    if (count_[k] == layout_.cap[k] && !grow(k)) {
      out_of_memory_ = true;
      return false;
    }
    list<T>(k)[count_[k]++] = entry;
    return true;
  }

  // Doubles the room of list k; the lists after it move up, the last one first.
  bool grow(Kind k) {
    Layout next = layout_;
    next.cap[k] *= 2;
    next.place();
    if (next.size > SIZE_MAX) return false;
    void *bigger = std::realloc(block_, next.size);
    if (bigger == nullptr) return false;
    block_ = bigger;
    for (int j = kKinds - 1; j > k; --j) {
      char *base = static_cast<char *>(block_);
      std::memmove(base + next.offset[j], base + layout_.offset[j], count_[j] * kEntrySize[j]);
    }
    layout_ = next;
    return true;
  }

  // Each element's lists, now that the block moves no more: they lie in wire order.
  void link_lists() {
    const auto *deps = list<acfg_rsp_dep>(kDeps);
    const auto *intfs = list<acfg_rsp_intf>(kIntfs);
    const auto *keystrs = list<acfg_rsp_keystr>(kKeystrs);
    const auto *keys = list<acfg_rsp_key>(kKeys);
    auto *elems = list<acfg_rsp_elem>(kElems);
    for (uint64_t i = 0; i < count_[kElems]; ++i) {
      acfg_rsp_elem &e = elems[i];
      e.deps = deps;
      deps += e.dep_count;
      e.intfs = intfs;
      intfs += e.intf_count;
      e.keystrs = keystrs;
      keystrs += e.keystr_count;
      e.keys = keys;
      keys += e.key_count;
    }
  }

  // After a fault: a broken record at or after the current position is the one reported,
  // as every record is checked whole before any order is. Without memory, a body that is
  // whole gets ACFG_E_NOMEM.
  acfg_rsp_decoded *fail(uint32_t *status, uint32_t *fault) {
    uint32_t broken = 0;
    if (!records_whole(in_, &broken)) {
      *status = ACFG_E_RSP_MALFORMED;
      *fault = broken;
    } else if (out_of_memory_) {
      *status = ACFG_E_NOMEM;
    } else {
      *status = ACFG_E_RSP_MALFORMED;
      *fault = fault_;
    }
    return nullptr;
  }

  // Takes the next record when it has the type (and, if not 0, the exact length).
  bool take(uint32_t type, Record *rec, uint32_t length = 0) {
    if (!next_is(type) || (length != 0 && next_.length != length)) {
      fault_ = in_.offset();
      return false;
    }
    *rec = next_;
    in_.skip(next_);
    // A broken record stops the parse at the next take or check of the end.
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
    e->uuid = word(rec, layout::kUuid);
    e->elem_id = word(rec, layout::kElemId);
    e->elem_arg = word(rec, layout::kElemArg);
    e->flags = word(rec, layout::kFlags);
    e->is_tlv = word(rec, layout::kIsTlv);

    for (; next_is(ACFG_TLV_DEPENDENCY); ++e->dep_count) {
      if (!take(ACFG_TLV_DEPENDENCY, &rec, ACFG_TLV_DEPENDENCY_LEN)) return false;
      const acfg_rsp_dep d{word(rec, layout::kDepUuid), word(rec, layout::kDepElemId),
                           word(rec, layout::kConditional)};
      if (!push(kDeps, d)) return false;
    }
    if (!take_text(ACFG_TLV_TEXT, &e->text, &e->text_len)) return false;
    if (next_is(ACFG_TLV_MESSAGE)) {
      take(ACFG_TLV_MESSAGE, &rec);
      e->saved_msg = rec.value;
      e->saved_msg_len = rec.length;
    }

    for (acfg_rsp_intf i{}; next_is(ACFG_TLV_IFINDEX); ++e->intf_count, i = {}) {
      if (!intf(&i) || !push(kIntfs, i)) return false;
    }
    for (acfg_rsp_keystr k{}; next_is(ACFG_TLV_KEYSTR); ++e->keystr_count) {
      if (!take_text(ACFG_TLV_KEYSTR, &k.key, &k.key_len) ||
          !take_text(ACFG_TLV_TEXT, &k.text, &k.text_len) || !push(kKeystrs, k))
        return false;
    }
    for (acfg_rsp_key k{}; next_is(ACFG_TLV_KEY); ++e->key_count) {
      if (!take_word(ACFG_TLV_KEY, &k.id) || !take_text(ACFG_TLV_KEY, &k.lines, &k.lines_len) ||
          !take_text(ACFG_TLV_TEXT, &k.key, &k.key_len) || !push(kKeys, k))
        return false;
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

  // Every record from in's position whole and of a known type; else *fault is the first
  // that is not.
  static bool records_whole(RecordReader in, uint32_t *fault) {
    Record rec{};
    while (!in.at_end()) {
      if (!in.peek(&rec)) {
        *fault = in.offset();
        return false;
      }
      in.skip(rec);
    }
    return true;
  }

  RecordReader in_;
  Record next_{};  // the record at in_'s position, when has_next_
  bool has_next_;
  Layout layout_;
  void *block_ = nullptr;
  uint64_t count_[kKinds] = {};
  uint32_t fault_ = 0;
  bool out_of_memory_ = false;
};

}  // namespace

uint32_t acfg_rsp_body_decode(const uint8_t *body, uint32_t size, acfg_rsp_decoded **out,
                              uint32_t *fault_offset) {
  if (body == nullptr || out == nullptr || fault_offset == nullptr) return ACFG_E_INVALID;
  *out = nullptr;
  *fault_offset = 0;
  if (size < ACFG_RSP_BODY_HEAD_SIZE) return ACFG_E_RSP_TRUNCATED;
  const uint32_t used = load(body, ACFG_RSP_BODY_LENGTH_OFFSET);
  if (used > size - ACFG_RSP_BODY_HEAD_SIZE) {
    *fault_offset = ACFG_RSP_BODY_LENGTH_OFFSET;
    return ACFG_E_RSP_MALFORMED;
  }
  ElementParser parser(RecordReader(body, ACFG_RSP_BODY_HEAD_SIZE + used), first_layout(used));
  uint32_t status = ACFG_OK;
  *out = parser.parse(load(body, ACFG_RSP_BODY_STATUS_OFFSET), &status, fault_offset);
  return status;
}

void acfg_rsp_decoded_cleanup(acfg_rsp_decoded *decoded) {
  std::free(decoded);
}
