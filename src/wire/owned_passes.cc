// The size and encoding passes over an owned tree (see owned_passes.h).
//
// The tree keeps the bound of its records as it is built, in the layout that
// platform/cli_tlv.h draws; where the platform lays its records out that way
// (wire/record.h), the size pass adds nothing up and the encoding pass, when the array
// has room for the whole bound, writes the records straight into it in one scan over the
// elements. Otherwise the passes measure and append record by record through record.h,
// as the passes over a full tree do, so that the platform decides and reports a refused
// record.
//
// The passes trace nothing: each entry they send was traced when it was added.
#include "wire/owned_passes.h"

#include <cstring>

#include "acfg/encode.h"
#include "util/unaligned.h"
#include "wire/record.h"

namespace acfg::owned {

namespace {

// Each element's records, in the order encode.cc draws, handed to out.record(type,
// length, value) one by one.
template <typename Out>
void deps_records(const Tree &tree, const Elem &elem, Out &out) {
  if (elem.deps.len == 0) return;
  const unsigned char *const values = tree.arena.ptr(elem.deps.at);
  for (uint32_t at = elem.deps.len; at != 0;) {
    at -= kDepBytes;
    out.record(ACFG_TLV_DEPENDENCY, ACFG_TLV_DEPENDENCY_LEN, values + at);
  }
}

template <typename Out>
void text_record(const Tree &tree, uint32_t type, const Text &text, Out &out) {
  out.record(type, text.len + 1, chars(tree, text));
}

template <typename Out>
void records(const Tree &tree, const Elem &elem, Out &out) {
  static_assert(sizeof elem.header == ACFG_TLV_ELEM_LEN);
  out.record(ACFG_TLV_ELEM, ACFG_TLV_ELEM_LEN, elem.header);
  deps_records(tree, elem, out);
  text_record(tree, ACFG_TLV_TEXT, elem.text, out);
  const Sections *sections = sections_of(elem);
  if (sections == nullptr) return;
  if (sections->saved.slot != 0)
    out.record(ACFG_TLV_MESSAGE, sections->saved.len, tree.messages.at(sections->saved));
  const bool messages = elem.id_kind == ACFG_ID_MSG;
  for (Ref r = sections->chains[kIds].first; r != 0; r = at<IdEntry>(tree, r).next) {
    const IdEntry &entry = at<IdEntry>(tree, r);
    out.record(ACFG_TLV_IFINDEX, ACFG_TLV_IFINDEX_LEN, &entry.ifindex);
    if (messages)
      out.record(ACFG_TLV_MESSAGE, entry.message.len, tree.messages.at(entry.message));
    else
      text_record(tree, ACFG_TLV_TEXT, entry.text, out);
  }
  for (Ref r = sections->chains[kKeystrs].first; r != 0; r = at<KeystrEntry>(tree, r).next) {
    const KeystrEntry &entry = at<KeystrEntry>(tree, r);
    out.record(ACFG_TLV_KEYSTR, entry.key_len + 1, key_of(&entry));
    text_record(tree, ACFG_TLV_TEXT, entry.text, out);
  }
  for (Ref r = sections->chains[kKeys].first; r != 0; r = at<KeyEntry>(tree, r).next) {
    const KeyEntry &entry = at<KeyEntry>(tree, r);
    out.record(ACFG_TLV_KEY, ACFG_TLV_KEY_ID_LEN, &entry.id);
    out.record(ACFG_TLV_KEY, entry.lines_len + 1, lines_of(&entry));
    out.record(ACFG_TLV_TEXT, entry.key_len + 1, key_of(&entry));
  }
}

// Records written straight into an array known to have room for them, as
// platform/cli_tlv.h draws them. The last word of each is cleared first, so that its
// padding is zero whatever the value leaves of it.
class InPlace {
 public:
  explicit InPlace(unsigned char *at) : at_(at) {}
  void record(uint32_t type, uint32_t length, const void *value) {
    const auto room = static_cast<uint32_t>(record_room(length));
    unaligned::store<uint32_t>(at_, room - sizeof(uint32_t), 0);
    unaligned::store(at_, 0, type);
    unaligned::store(at_, sizeof type, length);
    std::memcpy(at_ + TLV32_HDR_LEN, value, length);
    at_ += room;
  }
  unsigned char *end() const { return at_; }

 private:
  unsigned char *at_;
};

// Records appended one by one, each as the platform measures and places it.
class Appended {
 public:
  Appended(void *array, uint32_t capacity) : array_(array), capacity_(capacity) {}
  void record(uint32_t type, uint32_t length, const void *value) {
    wire::record_add(array_, capacity_, type, length, value);
  }

 private:
  void *array_;
  uint32_t capacity_;
};

class Measured {
 public:
  void record(uint32_t, uint32_t length, const void *) { total_ += wire::record_room(length); }
  uint32_t total() const { return total_; }

 private:
  uint32_t total_ = 0;
};

// Starts loading what an element's records are made of, for a pass that reaches it
// kAhead elements later.
constexpr uint32_t kAhead = 2;
void prefetch(const Tree &tree, const Elem &elem) {
  if (elem.deps.at != 0) __builtin_prefetch(tree.arena.ptr(elem.deps.at));
  if (elem.text.at != 0) __builtin_prefetch(tree.arena.ptr(elem.text.at));
}

template <typename Records>
uint32_t measured(Records &&walk) {
  Measured out;
  walk(out);
  return out.total();
}

}  // namespace

uint32_t tree_size(const Tree &tree) {
  if (wire::records_drawn_layout()) return tree.bound;
  uint32_t total = 0;
  for_each_elem(tree, [&](const Elem &elem) { total += elem_size(elem); });
  return total;
}

uint32_t elem_size(const Elem &elem) {
  return measured([&](Measured &out) { records(tree_of(elem), elem, out); });
}

uint32_t deps_size(const Elem &elem) {
  return measured([&](Measured &out) { deps_records(tree_of(elem), elem, out); });
}

void tree_encode(const Tree &tree, void *array, uint32_t capacity) {
  auto *const length_word = static_cast<unsigned char *>(array);
  const uint32_t used = array != nullptr ? unaligned::load(length_word) : 0;
  if (array != nullptr && wire::records_drawn_layout() && used <= capacity &&
      used % sizeof(uint32_t) == 0 && tree.bound <= capacity - used) {
    unsigned char *const start = length_word + sizeof(uint32_t) + used;
    InPlace out(start);
    for (Ref p = tree.newest_page; p != 0;) {
      const Page &page = at<Page>(tree, p);
      for (uint32_t i = page.used; i-- > 0;) {
        if (i >= kAhead) prefetch(tree, page.elems[i - kAhead]);
        records(tree, page.elems[i], out);
      }
      p = page.older;
    }
    unaligned::store(length_word, 0, used + static_cast<uint32_t>(out.end() - start));
    return;
  }
  Appended out(array, capacity);
  for_each_elem(tree, [&](const Elem &elem) { records(tree, elem, out); });
}

void elem_encode(const Elem &elem, void *array, uint32_t capacity) {
  Appended out(array, capacity);
  records(tree_of(elem), elem, out);
}

void deps_encode(const Elem &elem, void *array, uint32_t capacity) {
  Appended out(array, capacity);
  deps_records(tree_of(elem), elem, out);
}

}  // namespace acfg::owned
