// The reuse cache of released trees (see acfg/reuse.h and reuse_cache.h).
//
// One cache per thread, so that no lock is taken: records are kept in lists linked
// through their own next field, tables, texts and key records in stacks that grow with
// realloc. A give that would pass the limit, or whose stack cannot grow, frees the object
// as the release pass did before the cache. A cache that finds itself above the limit when it
// is given something (the limit was lowered on another thread) first frees all it holds
// but the rooms of a pass, which may be in use; those go when the pass ends.
#include "elem/reuse_cache.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "acfg/reuse.h"

namespace acfg::reuse {

namespace {

// An empty table as the allocator holds it: GLib's header and its three 8-slot arrays.
constexpr size_t kTableBytes = sizeof(void *) == 8 ? 208 : 160;
// Texts with more room than this are freed: the cache is for the many small ones.
constexpr size_t kTextRoomMax = 1024;

// Key strings are kept by the room of their blocks, as the C library reports it, in
// classes of kKeyClassBytes: class i holds blocks with room for at least
// kKeyClassBytes (i + 1) bytes. Rooms outside the classes are freed.
constexpr size_t kKeyClassBytes = 16, kKeyClasses = 4;

std::atomic<size_t> cache_limit{ACFG_REUSE_CACHE_LIMIT_DEFAULT};

class Stack {
 public:
  bool push(void *item) {
    if (count_ == room_) {
      const size_t room = room_ != 0 ? 2 * room_ : 64;
      void *grown = std::realloc(items_, room * sizeof *items_);
      if (grown == nullptr) return false;
      items_ = static_cast<void **>(grown);
      room_ = room;
    }
    items_[count_++] = item;
    return true;
  }
  void *pop() { return count_ != 0 ? items_[--count_] : nullptr; }
  void release() {
    std::free(items_);
    *this = Stack();
  }

 private:
  void **items_ = nullptr;
  size_t count_ = 0, room_ = 0;
};

}  // namespace

class Cache {
 public:
  Cache() = default;
  Cache(const Cache &) = delete;
  Cache &operator=(const Cache &) = delete;
  ~Cache() { empty(); }

  // Takes n bytes into the cache's account when they fit under the limit beside the
  // records, tables and texts it holds: the rooms, which a pass may be using, are weighed
  // when the pass ends (rooms_settle).
  bool admit(size_t n) {
    const size_t limit = cache_limit.load(std::memory_order_relaxed);
    if (bytes_ > limit) shed();
    if (bytes_ + n > limit) return false;
    bytes_ += n;
    return true;
  }
  void discharge(size_t n) { bytes_ -= n; }
  // What the cache holds, its rooms included.
  size_t bytes() const {
    size_t n = bytes_;
    for (const Room &r : rooms) n += r.size();
    return n;
  }
  bool above_limit() const { return bytes() > cache_limit.load(std::memory_order_relaxed); }

  void empty() {
    shed();
    release_rooms();
  }

  void release_rooms() {
    plan_forget();
    for (Room &r : rooms) r.release();
  }

  acfg_elem_info *elems = nullptr;
  acfg_elem_dependency *deps = nullptr;
  Stack tables[2];
  Stack texts;
  Stack key_records;
  Stack keys[kKeyClasses];
  Room rooms[static_cast<int>(RoomUse::kRooms)];

 private:
  // Frees the records, tables and texts.
  void shed() {
    while (acfg_elem_info *elem = elems) {
      elems = elem->next;
      std::free(elem);
    }
    while (acfg_elem_dependency *dep = deps) {
      deps = dep->next;
      std::free(dep);
    }
    for (Stack &s : tables) {
      while (void *table = s.pop()) g_hash_table_destroy(static_cast<GHashTable *>(table));
      s.release();
    }
    while (void *text = texts.pop()) g_string_free(static_cast<GString *>(text), TRUE);
    texts.release();
    while (void *key = key_records.pop()) std::free(key);
    key_records.release();
    for (Stack &s : keys) {
      while (void *key = s.pop()) std::free(key);
      s.release();
    }
    bytes_ = 0;
  }

  size_t bytes_ = 0;
};

namespace {

// Initial-exec: reached with one load instead of a call to the dynamic linker, a cost
// that every element paid several times over. The cache is small enough for the static
// TLS room that glibc keeps for libraries loaded late.
__attribute__((tls_model("initial-exec"))) thread_local Cache cache;

size_t text_bytes(const GString *text) {
  return sizeof(GString) + text->allocated_len;
}

// A zeroed record from the list linked through its next field, or a new one.
template <typename Record>
Record *record_take(Cache &c, Record *&list) {
  Record *record = list;
  if (record == nullptr) return static_cast<Record *>(std::calloc(1, sizeof *record));
  list = record->next;
  c.discharge(sizeof *record);
  std::memset(static_cast<void *>(record), 0, sizeof *record);
  return record;
}

template <typename Record>
void record_give(Cache &c, Record *&list, Record *record) {
  if (!c.admit(sizeof *record)) {
    std::free(record);
    return;
  }
  record->next = list;
  list = record;
}

}  // namespace

__thread PlanMark plan_mark = {nullptr, Planned::kRecords};

Cache &local() {
  return cache;
}

unsigned char *Room::reserve(size_t n) {
  if (data_ != nullptr && n <= size_) return data_;
  size_t size = size_ != 0 ? size_ : 4096;
  while (size < n) size *= 2;
  void *grown = std::realloc(data_, size);
  if (grown == nullptr) return nullptr;
  data_ = static_cast<unsigned char *>(grown);
  size_ = size;
  return data_;
}

void Room::release() {
  std::free(data_);
  *this = Room();
}

Room &room(Cache &c, RoomUse use) {
  return c.rooms[static_cast<int>(use)];
}

void rooms_settle(Cache &c) {
  if (c.above_limit()) c.release_rooms();
}

acfg_elem_info *elem_take(Cache &c) {
  return record_take(c, c.elems);
}

void elem_give(Cache &c, acfg_elem_info *elem) {
  record_give(c, c.elems, elem);
}

acfg_elem_dependency *dep_take(Cache &c) {
  return record_take(c, c.deps);
}

void dep_give(Cache &c, acfg_elem_dependency *dep) {
  record_give(c, c.deps, dep);
}

GHashTable *table_take(Cache &c, Keys keys) {
  if (void *table = c.tables[static_cast<int>(keys)].pop()) {
    c.discharge(kTableBytes);
    return static_cast<GHashTable *>(table);
  }
  return keys == Keys::kInt ? g_hash_table_new(g_int_hash, g_int_equal)
                            : g_hash_table_new(g_str_hash, g_str_equal);
}

void table_give(Cache &c, GHashTable *table, Keys keys) {
  if (!c.admit(kTableBytes)) {
    g_hash_table_destroy(table);
  } else if (!c.tables[static_cast<int>(keys)].push(table)) {
    c.discharge(kTableBytes);
    g_hash_table_destroy(table);
  }
}

GString *text_take(Cache &c, size_t room) {
  if (auto *text = static_cast<GString *>(c.texts.pop())) {
    c.discharge(text_bytes(text));
    if (text->allocated_len > room) {
      g_string_truncate(text, 0);
      return text;
    }
    g_string_free(text, TRUE);
  }
  return g_string_sized_new(room);
}

void text_give(Cache &c, GString *text) {
  const size_t bytes = text_bytes(text);
  if (text->allocated_len > kTextRoomMax || !c.admit(bytes)) {
    g_string_free(text, TRUE);
  } else if (!c.texts.push(text)) {
    c.discharge(bytes);
    g_string_free(text, TRUE);
  }
}

char *key_copy(Cache &c, const char *key) {
  const size_t bytes = std::strlen(key) + 1;
  const size_t i = (bytes + kKeyClassBytes - 1) / kKeyClassBytes - 1;
  void *block = i < kKeyClasses ? c.keys[i].pop() : nullptr;
  if (block != nullptr)
    c.discharge(malloc_usable_size(block));
  else if ((block = std::malloc(bytes)) == nullptr)
    return nullptr;
  return static_cast<char *>(std::memcpy(block, key, bytes));
}

void key_give(Cache &c, char *key) {
  const size_t room = malloc_usable_size(key);
  const size_t i = room / kKeyClassBytes;
  if (i == 0 || i > kKeyClasses || !c.admit(room)) {
    std::free(key);
  } else if (!c.keys[i - 1].push(key)) {
    c.discharge(room);
    std::free(key);
  }
}

acfg_key_info *key_record_take(Cache &c) {
  if (void *key = c.key_records.pop()) {
    c.discharge(sizeof(acfg_key_info));
    return static_cast<acfg_key_info *>(key);
  }
  return static_cast<acfg_key_info *>(std::malloc(sizeof(acfg_key_info)));
}

void key_record_give(Cache &c, acfg_key_info *key) {
  if (!c.admit(sizeof *key)) {
    std::free(key);
  } else if (!c.key_records.push(key)) {
    c.discharge(sizeof *key);
    std::free(key);
  }
}

}  // namespace acfg::reuse

void acfg_reuse_cache_limit_set(size_t bytes) {
  acfg::reuse::cache_limit.store(bytes, std::memory_order_relaxed);
  if (acfg::reuse::cache.above_limit()) acfg::reuse::cache.empty();
}

void acfg_reuse_cache_empty(void) {
  acfg::reuse::cache.empty();
}

size_t acfg_reuse_cache_bytes(void) {
  return acfg::reuse::cache.bytes();
}
