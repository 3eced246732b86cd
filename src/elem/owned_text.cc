// Runs and text records of an owned tree (see owned_tree.h).
#include <algorithm>
#include <cstring>

#include "acfg/encode.h"
#include "elem/owned_ops.h"

namespace acfg::owned {

bool run_room(Arena &arena, Run &run, uint64_t more) {
  // Summed in 64 bits so that a length near the 32-bit limit cannot wrap and pass for a small one.
  // run.len stays as it is; the caller advances it once the bytes are written.
  const uint64_t needed = uint64_t{run.len} + more;
  if (needed > UINT32_MAX) return false;
  if (needed <= run.room) return true;
  const auto exact = static_cast<uint32_t>(needed);
  if (run.at != 0 && arena.extend(run.at, run.room, exact - run.room)) {
    run.room = exact;
    return true;
  }
  // A full run of 16 bytes asked for 12 more needs 28 and gets 32.
  const auto spare = static_cast<uint32_t>(
      std::min<uint64_t>(std::max<uint64_t>(needed, 2 * uint64_t{run.room}), UINT32_MAX));
  const Ref moved = arena.alloc(spare, alignof(uint64_t));
  if (moved == 0) return false;
  if (run.len != 0) std::memcpy(arena.ptr(moved), arena.ptr(run.at), run.len);
  // Pointers taken into the run before this still point at the old bytes.
  run.at = moved;
  run.room = spare;
  return true;
}

uint32_t text_record_append(unsigned char *record, std::string_view indent, const char *str,
                            size_t n) {
  // The stored length counts the NUL, so it must be at least 1; the indent then overwrites that
  // NUL.
  const uint32_t chars = record_length(record) - 1;
  unsigned char *const value = record_value(record);
  std::memcpy(value + chars, indent.data(), indent.size());
  std::memcpy(value + chars + indent.size(), str, n);
  const auto len = static_cast<uint32_t>(chars + indent.size() + n);
  // With 6 characters the room is 16: 8 of header, the text, its NUL and one byte of padding.
  const auto room = static_cast<uint32_t>(text_room(len));
  // The NUL and the padding up to the record's room.
  std::memset(value + len, 0, room - TLV32_HDR_LEN - len);
  unaligned::store(record, sizeof(uint32_t), len + 1);
  return room;
}

}  // namespace acfg::owned
