/*
 * Writes the record that heads a partial capture, and reads captures back with or without one.
 * partial_record() and read_record() share one layout and must change together: a head, then per
 * service an entry head and its reason, padded to whole words. read_capture() picks the reader by
 * is_body first, then by the magic. Whichever way it takes, the answers it returns hold an outcome
 * for every response.
 */
#include "capture_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "stream.h"
#include "util/unaligned.h"

namespace acfgctl {
namespace {

constexpr char record_magic[8] = {'A', 'C', 'F', 'G', 'P', 'A', 'R', 'T'};
constexpr uint32_t record_version = 1;
// The head is the 8-byte magic and four words: version at 8, size at 12, flags at 16, count at 20.
// An entry head is three words: SAP, state, length of the reason.
constexpr std::size_t record_head_size = 24, entry_head_size = 12;
constexpr uint32_t flag_from_lists = 0x1;
// States are stored by their number. A state added after failed would be refused until this
// follows it, and reordering the enum would change what existing files say.
constexpr uint32_t last_state = static_cast<uint32_t>(ServiceState::failed);

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
std::size_t padded(std::size_t length) {
  return (length + 3) & ~std::size_t{3};
}

void put_word(std::vector<uint8_t> &out, uint32_t word) {
  const std::size_t at = out.size();
  out.resize(at + sizeof word);
  acfg::unaligned::store(out.data(), at, word);
}

[[noreturn]] void refuse(std::size_t at, const std::string &why) {
  throw Failure(Exit::bad_stream, "byte " + std::to_string(at) + ": capture record: " + why);
}

// The record at the start of bytes, and where the streams start.
Asking read_record(std::span<const uint8_t> bytes, std::size_t &streams_at) {
  // Checks no bounds, so each size test below has to come before the reads it covers.
  auto word = [&](std::size_t at) { return acfg::unaligned::load(bytes.data(), at); };
  if (bytes.size() < record_head_size) refuse(bytes.size(), "cut short in its head");
  if (word(8) != record_version)
    refuse(8, "version " + std::to_string(word(8)) + ", which this acfgctl does not read");
  const uint32_t size = word(12);
  // The size counts the head too, and is a multiple of 4 because every entry is padded.
  if (size < record_head_size || size % 4 != 0)
    refuse(12, "size " + std::to_string(size) + " is not that of a record");
  if (size > bytes.size())
    refuse(12, "size " + std::to_string(size) + " runs past the file of " +
                   std::to_string(bytes.size()) + " bytes");
  Asking asking;
  asking.from_lists = (word(16) & flag_from_lists) != 0;
  // Needs no check of its own: each entry takes at least 12 bytes, so a count too large runs out
  // of record and is refused in the loop.
  const uint32_t count = word(20);
  std::size_t at = record_head_size;
  for (uint32_t i = 0; i < count; ++i) {
    // The subtraction cannot wrap: at starts no higher than size and moves only past bytes checked
    // to lie within it.
    if (size - at < entry_head_size) refuse(at, "entry " + std::to_string(i) + " is cut short");
    const uint32_t state = word(at + 4), length = word(at + 8);
    if (state > last_state) refuse(at + 4, "unknown state " + std::to_string(state));
    // The bare length is tested first because padded() can wrap where size_t has 32 bits:
    // 0xFFFFFFFD plus 3 gives 0, which would pass.
    if (length > size - at - entry_head_size || padded(length) > size - at - entry_head_size)
      refuse(at + 8, "reason of " + std::to_string(length) + " bytes runs past the record");
    const auto *reason = reinterpret_cast<const char *>(bytes.data() + at + entry_head_size);
    asking.outcomes.push_back({word(at), static_cast<ServiceState>(state), {reason, length}});
    at += entry_head_size + padded(length);
  }
  // Bytes left over after the last entry mean that count and size disagree.
  if (at != size)
    refuse(at, "its entries end here, before its size of " + std::to_string(size) + " bytes");
  streams_at = size;
  return asking;
}

bool starts_with_record(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof record_magic &&
         std::memcmp(bytes.data(), record_magic, sizeof record_magic) == 0;
}

}  // namespace

// One service with a reason of 5 bytes makes 24 + 12 + 8 = 44 bytes, and 44 is stored at offset
// 12.
std::vector<uint8_t> partial_record(const Asking &asking) {
  std::vector<uint8_t> record(record_magic, record_magic + sizeof record_magic);
  put_word(record, record_version);
  put_word(record, 0);  // its size, once known
  put_word(record, asking.from_lists ? flag_from_lists : 0);
  put_word(record, static_cast<uint32_t>(asking.outcomes.size()));
  for (const Outcome &outcome : asking.outcomes) {
    put_word(record, outcome.sap);
    put_word(record, static_cast<uint32_t>(outcome.state));
    put_word(record, static_cast<uint32_t>(outcome.reason.size()));
    record.insert(record.end(), outcome.reason.begin(), outcome.reason.end());
    // Padding the whole record pads the reason, since all that precedes it is a multiple of 4
    // long.
    record.resize(padded(record.size()), 0);
  }
  acfg::unaligned::store(record.data(), 12, static_cast<uint32_t>(record.size()));
  return record;
}

Answers read_capture(std::span<const uint8_t> bytes, bool is_body) {
  Answers capture;
  if (is_body) {
    capture.responses.push_back(decode_bare_body(bytes));
  } else if (!starts_with_record(bytes)) {
    capture.responses = decode_captures(bytes);
  } else {
    std::size_t streams_at = 0;
    capture.asking = read_record(bytes, streams_at);
    // A record may end the file, when no service answered; there is then nothing to decode.
    if (streams_at < bytes.size())
      capture.responses = decode_captures(bytes.subspan(streams_at), streams_at);
    const auto &outcomes = capture.asking.outcomes;
    const auto answered = std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome &o) {
      return o.state == ServiceState::answered;
    });
    const std::size_t streams = capture.responses.size();
    // Catches a file cut off, or added to, exactly between two streams, which decoding alone would
    // not notice.
    if (static_cast<std::size_t>(answered) != streams)
      refuse(streams_at, "it names " + std::to_string(answered) + " answered service" +
                             (answered == 1 ? "" : "s") + ", but " + std::to_string(streams) +
                             " stream" + (streams == 1 ? "" : "s") + " follow it");
    // The record has already supplied the outcomes; going on to the loop below would list the
    // answered services twice.
    return capture;
  }
  // Without a record nothing tells of services that failed, so only those with a response are
  // listed.
  for (const Response &response : capture.responses)
    capture.asking.outcomes.push_back({response.sap, ServiceState::answered, ""});
  return capture;
}

}  // namespace acfgctl
