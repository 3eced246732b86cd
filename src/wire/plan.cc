// The plan of an encoding (see plan.h): made by the size pass, replayed by the encoding
// pass.
#include "wire/plan.h"

#include <cstring>

#include "util/unaligned.h"
#include "wire/element_records.h"
#include "wire/entries.h"
#include "wire/prefetch.h"
#include "wire/record.h"

namespace acfg::wire {

namespace {

using unaligned::load;
using unaligned::store;

enum Kind : uint32_t { kRun = 1, kWord = 2, kValue = 3, kFault = 4 };
constexpr uint32_t kLine = 64;
constexpr uint32_t kKindBits = 8;

// One item of the plan: a run of small records, a record of one word, a value's record, or
// a fault to report.
struct Item {
  uintptr_t where;  // kRun: offset of the run in the runs room; kWord: the word; kValue: the
                    // value's address
  uint32_t tag;     // the kind, and above kKindBits the record type or the fault
  uint32_t length;  // kRun: the run's bytes; kValue: the value's length
};

struct PlanHead {
  uint64_t written;  // bytes of the record area that the records take
  size_t items;      // items after the head
};

// The room a record of the drawn layout takes: its length and header rounded up to 4, in
// 64 bits so that no length wraps it.
uint64_t drawn_room(uint32_t length) {
  constexpr uint64_t kAlign = record_detail::kAlign;
  return (uint64_t{length} + TLV32_HDR_LEN + kAlign - 1) & ~(kAlign - 1);
}

// Bytes appended to a room, its place kept as addresses, rebased when the room moves.
class Appender {
 public:
  Appender(reuse::Room &room, size_t start) : room_(room) {
    if (unsigned char *data = room.reserve(start)) {
      at_ = data + start;
      end_ = data + room.size();
    }
  }

  // n bytes at the end; null once the room has failed to grow.
  unsigned char *take(size_t n) {
    if (static_cast<size_t>(end_ - at_) < n && !grow(n)) return nullptr;
    unsigned char *at = at_;
    at_ += n;
    return at;
  }
  bool failed() const { return at_ == nullptr; }
  size_t used() const { return static_cast<size_t>(at_ - room_.data()); }

 private:
  bool grow(size_t n) {
    if (at_ == nullptr) return false;
    const size_t used = this->used();
    unsigned char *const data = room_.reserve(used + n);
    if (data == nullptr) {
      at_ = end_ = nullptr;
      return false;
    }
    at_ = data + used;
    end_ = data + room_.size();
    return true;
  }

  reuse::Room &room_;
  unsigned char *at_ = nullptr;  // null once the room failed
  unsigned char *end_ = nullptr;
};

// The size pass's sink that writes the plan as it counts the bound: the items in the plan
// room, after its head, and the runs of small records, whole, in the runs room.
class PlanSink {
 public:
  static constexpr bool kReadsChars = false;

  explicit PlanSink(reuse::Cache &c)
      : items_(reuse::room(c, reuse::RoomUse::kPlan), sizeof(PlanHead)),
        runs_(reuse::room(c, reuse::RoomUse::kRuns), 0),
        plan_(reuse::room(c, reuse::RoomUse::kPlan)) {}

  template <size_t N>
  void words(uint32_t type, const uint32_t (&words)[N]) {
    constexpr uint32_t kRoom = TLV32_HDR_LEN + sizeof words;
    total += record_room(sizeof words);
    written_ += kRoom;
    // A record of one word (an interface index, a key id) goes in its item; longer ones
    // join the run.
    if constexpr (N == 1) return add({words[0], kWord | type << kKindBits, sizeof words});
    if (run_ == nullptr) run_open();
    if (unsigned char *at = runs_.take(kRoom)) {
      record_put_words(at, type, words);
      run_length_ += kRoom;
    }
  }
  void bytes(uint32_t type, const void *value, uint32_t length) {
    total += record_room(length);
    written_ += drawn_room(length);
    add({reinterpret_cast<uintptr_t>(value), kValue | type << kKindBits, length});
  }
  void text(uint32_t type, const char *chars, size_t n) {
    bytes(type, chars, static_cast<uint32_t>(n) + 1);
  }
  void message(const void *message) {
    const MessageFault fault = message_fault(message);
    if (fault == MessageFault::kNone)
      return bytes(ACFG_TLV_MESSAGE, message, cmd_msg::length(message));
    if (message != nullptr) total += record_room(cmd_msg::length(message));
    add({0, kFault | static_cast<uint32_t>(fault) << kKindBits, 0});
  }

  // Completes the plan; false when the rooms could not hold it.
  bool finish() {
    run_close();
    if (items_.failed() || runs_.failed()) return false;
    const size_t items = (items_.used() - sizeof(PlanHead)) / sizeof(Item);
    store(plan_.data(), 0, PlanHead{written_, items});
    return true;
  }

  uint32_t total = 0;

 private:
  void add(const Item &item) {
    run_close();
    if (unsigned char *at = items_.take(sizeof item)) std::memcpy(at, &item, sizeof item);
  }

  void run_open() {
    run_ = items_.take(sizeof(Item));
    run_at_ = items_.used() - sizeof(Item);
    run_length_ = 0;
  }

  void run_close() {
    if (run_ == nullptr) return;
    if (!items_.failed() && !runs_.failed()) {
      const Item run{runs_.used() - run_length_, kRun, run_length_};
      std::memcpy(plan_.data() + run_at_, &run, sizeof run);
    }
    run_ = nullptr;
  }

  Appender items_, runs_;
  reuse::Room &plan_;
  unsigned char *run_ = nullptr;  // set while a run is open (its item may have moved since)
  size_t run_at_ = 0;             // the open run's item, from the start of the plan room
  uint32_t run_length_ = 0;
  uint64_t written_ = 0;
};

}  // namespace

uint32_t plan_size(acfg_service_info *hdl, reuse::Cache &c) {
  PlanSink sink(c);
  Entries entries(reuse::room(c, reuse::RoomUse::kEntries));
  Lookahead ahead(hdl->elems);
  for (const acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next) {
    ahead.step();
    element_records(sink, elem, entries);
  }
  if (sink.finish()) reuse::plan_mark = {hdl, reuse::Planned::kRecords};
  return sink.total;
}

bool plan_encode(const acfg_service_info *hdl, void *array, uint32_t capacity) {
  const reuse::PlanMark mark = reuse::plan_mark;
  reuse::plan_forget();
  if (mark.tree != hdl || mark.what != reuse::Planned::kRecords || array == nullptr) return false;
  reuse::Cache &c = reuse::local();
  const unsigned char *const plan = reuse::room(c, reuse::RoomUse::kPlan).data();
  const unsigned char *const runs = reuse::room(c, reuse::RoomUse::kRuns).data();
  const auto head = load<PlanHead>(plan);
  auto *const length_word = static_cast<unsigned char *>(array);
  const uint32_t used = load(length_word);
  if (used > capacity || used % record_detail::kAlign != 0 || head.written > capacity - used)
    return false;

  unsigned char *to = length_word + sizeof(uint32_t) + used;
  const auto *const first = reinterpret_cast<const Item *>(plan + sizeof head);
  const Item *const last = first + head.items;
  // The values of the items kAhead on, their first two cache lines, are fetched while
  // these are written.
  constexpr ptrdiff_t kAhead = 24;
  for (const Item *item = first; item != last; ++item) {
    if (last - item > kAhead && (item[kAhead].tag & ((1u << kKindBits) - 1)) == kValue) {
      const auto *value = reinterpret_cast<const unsigned char *>(item[kAhead].where);
      __builtin_prefetch(value);
      if (item[kAhead].length > kLine) __builtin_prefetch(value + kLine);
    }
    const uint32_t what = item->tag >> kKindBits;
    switch (item->tag & ((1u << kKindBits) - 1)) {
      case kRun:
        record_detail::copy(to, runs + item->where, item->length);
        to += item->length;
        break;
      case kWord:
        record_put_words(to, what, {static_cast<uint32_t>(item->where)});
        to += TLV32_HDR_LEN + sizeof(uint32_t);
        break;
      case kValue: {
        const auto room = static_cast<uint32_t>(drawn_room(item->length));
        record_put(to, what, item->length, reinterpret_cast<const void *>(item->where), room);
        to += room;
        break;
      }
      case kFault:
        message_fault_report(static_cast<MessageFault>(what));
        break;
    }
  }
  store(length_word, 0, used + static_cast<uint32_t>(head.written));
  return true;
}

}  // namespace acfg::wire
