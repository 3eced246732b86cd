// The size and encoding passes over an owned tree (see owned_passes.h).
//
// An owned tree keeps its records as they are sent, in the layout that platform/cli_tlv.h
// draws (elem/owned_records.h), and the bound of them all. Where the platform lays its
// records out that way (wire/record.h), the size pass returns the bound, and the encoding
// pass, when the array has room for the whole bound, copies the elements' images and
// their tables' entries into it in order, each stretch that lies side by side in memory
// in one copy. Otherwise the passes read the records back one by one and measure and
// append each through record.h, as the passes over a full tree do, so that the platform
// decides and reports a refused record.
//
// The passes trace nothing: each record they send was traced when it was added.
#include "wire/owned_passes.h"

#include <cstring>

#include "acfg/encode.h"
#include "util/unaligned.h"
#include "wire/record.h"

namespace acfg::owned {

namespace {

// Calls bytes(at, n) for the stretches of each of the element's records: its image, then
// its tables' entries in order.
template <typename Bytes>
void element_bytes(const Tree &tree, const Elem &elem, Bytes &&bytes) {
  bytes(image_of(tree, elem), elem.len);
  const Sections *sections = sections_of(elem);
  if (sections == nullptr) return;
  for (const Table &table : sections->tables)
    for (uint32_t i = 0, n = entry_count(table); i < n; ++i) {
      const EntryMeta &meta = meta_of(tree, table, i);
      bytes(tree.arena.ptr(meta.at), meta.len);
    }
}

// The element's records one by one, handed to out.record(type, length, value).
template <typename Out>
void records(const Tree &tree, const Elem &elem, Out &out) {
  element_bytes(tree, elem, [&](const unsigned char *at, size_t n) {
    for_each_record(at, n, [&](uint32_t type, uint32_t length, const unsigned char *value) {
      out.record(type, length, value);
    });
  });
}

// Copies stretches into the array, one copy for each run of stretches that follow one
// another in memory.
class Copier {
 public:
  explicit Copier(unsigned char *to) : to_(to) {}
  void add(const unsigned char *at, size_t n) {
    if (at != from_ + pending_) {
      flush();
      from_ = at;
    }
    pending_ += n;
  }
  // Copies what is pending; the bytes written so far.
  size_t flush() {
    if (pending_ != 0) std::memcpy(to_ + written_, from_, pending_);
    written_ += pending_;
    pending_ = 0;
    return written_;
  }

 private:
  unsigned char *const to_;
  const unsigned char *from_ = nullptr;
  size_t pending_ = 0, written_ = 0;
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

// The element's dependency records: after the header record in its image.
template <typename Out>
void deps_records(const Tree &tree, const Elem &elem, Out &out) {
  for_each_record(image_of(tree, elem) + kHeaderRoom, size_t{deps_of(elem)} * kDepRoom,
                  [&](uint32_t type, uint32_t length, const unsigned char *value) {
                    out.record(type, length, value);
                  });
}

}  // namespace

uint32_t tree_size(const Tree &tree) {
  if (wire::records_drawn_layout()) return tree.bound;
  uint32_t total = 0;
  for_each_elem(tree, [&](const Elem &elem) { total += elem_size(elem); });
  return total;
}

uint32_t elem_size(const Elem &elem) {
  Measured out;
  records(tree_of(elem), elem, out);
  return out.total();
}

uint32_t deps_size(const Elem &elem) {
  Measured out;
  deps_records(tree_of(elem), elem, out);
  return out.total();
}

void tree_encode(const Tree &tree, void *array, uint32_t capacity) {
  auto *const length_word = static_cast<unsigned char *>(array);
  const uint32_t used = array != nullptr ? unaligned::load(length_word) : 0;
  if (array != nullptr && wire::records_drawn_layout() && used <= capacity &&
      used % sizeof(uint32_t) == 0 && tree.bound <= capacity - used) {
    Copier out(length_word + sizeof(uint32_t) + used);
    for_each_elem(tree, [&](const Elem &elem) {
      element_bytes(tree, elem, [&](const unsigned char *at, size_t n) { out.add(at, n); });
    });
    unaligned::store(length_word, 0, used + static_cast<uint32_t>(out.flush()));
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
