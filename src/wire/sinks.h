// Where the records of an element go (element_records.h). A sink takes
//   words(type, words)          a record whose value is a few 32-bit words
//   bytes(type, value, length)  a record of length bytes at value
//   text(type, chars, n)        a record of n characters and their NUL
//   message(message)            the value of a message entry: a type-5 record of the
//                               message, or, when there is none or it is bad, a report
// and says by kReadsChars whether it reads the characters of its texts, so that the walks
// fetch them ahead only for a sink that copies them. The plan's sink is in plan.h.
#ifndef ACFG_SRC_WIRE_SINKS_H
#define ACFG_SRC_WIRE_SINKS_H

#include <cstddef>
#include <cstdint>

#include "acfg/encode.h"
#include "render/cmd_msg.h"
#include "trace/diag.h"
#include "wire/record.h"

namespace acfg::wire {

// Why a message entry's value is not sent, if it is not.
enum class MessageFault { kNone, kNoPayload, kBad };

inline MessageFault message_fault(const void *message) {
  if (message == nullptr) return MessageFault::kNoPayload;
  return cmd_msg::valid(message) ? MessageFault::kNone : MessageFault::kBad;
}

// The report of a message entry left out, on the error stream.
inline void message_fault_report(MessageFault fault) {
  if (fault == MessageFault::kNoPayload)
    diag_err("ERROR: acfg_filter_tag_tlv_add: no payload\n");
  else if (fault == MessageFault::kBad)
    diag_err("ERROR: acfg_filter_tag_tlv_add: bad message\n");
}

// The size pass: the bound, each record counted by its room, in 32 bits as the platform
// counts. A message entry's value counts the message's room whenever there is a message,
// valid or not.
struct SizeSink {
  static constexpr bool kReadsChars = false;
  uint32_t total = 0;

  template <size_t N>
  void words(uint32_t, const uint32_t (&)[N]) {
    total += record_room(N * sizeof(uint32_t));
  }
  void bytes(uint32_t, const void *, uint32_t length) { total += record_room(length); }
  void text(uint32_t, const char *, size_t n) {
    total += record_room(static_cast<uint32_t>(n) + 1);
  }
  void message(const void *message) {
    if (message != nullptr) total += record_room(cmd_msg::length(message));
  }
};

// The encoding pass: each record appended to the array, a refused one reported.
struct WriteSink {
  static constexpr bool kReadsChars = true;
  void *array;
  uint32_t capacity;

  template <size_t N>
  void words(uint32_t type, const uint32_t (&words)[N]) {
    record_add_words(array, capacity, type, words);
  }
  void bytes(uint32_t type, const void *value, uint32_t length) {
    record_add(array, capacity, type, length, value);
  }
  void text(uint32_t type, const char *chars, size_t n) {
    record_add(array, capacity, type, static_cast<uint32_t>(n) + 1, chars);
  }
  void message(const void *message) {
    if (const MessageFault fault = message_fault(message); fault != MessageFault::kNone)
      message_fault_report(fault);
    else
      record_add(array, capacity, ACFG_TLV_MESSAGE, cmd_msg::length(message), message);
  }
};

}  // namespace acfg::wire

#endif
