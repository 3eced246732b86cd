// Runs of an owned tree: its texts (an element's own, its key strings' and per-interface
// entries') and its elements' dependency values (see owned_tree.h).
//
// A run grows in place while it ends the arena, exactly to its length. A run that
// something came after moves to the end with twice its room, so that a generator filling
// several by turns copies each a few times only; a run larger than a shared block lives
// in a block of its own, which grows in place.
#include <algorithm>
#include <cstring>

#include "acfg/status.h"
#include "elem/owned_ops.h"

namespace acfg::owned {

bool run_room(Arena &arena, Run &run, uint64_t more, uint32_t after) {
  const uint64_t needed = uint64_t{run.len} + more + after;
  if (needed > UINT32_MAX) return false;
  if (needed <= run.room) return true;
  const auto exact = static_cast<uint32_t>(needed);
  if (run.at == 0) {
    const Ref fresh = arena.alloc(exact, alignof(uint32_t));
    if (fresh == 0) return false;
    run = {fresh, 0, exact};
    return true;
  }
  if (arena.extend(run.at, run.room, exact - run.room)) {
    run.room = exact;
    return true;
  }
  const auto spare = static_cast<uint32_t>(
      std::min<uint64_t>(std::max<uint64_t>(needed, 2 * uint64_t{run.room}), UINT32_MAX));
  if (arena.alone(run.at)) {
    if (!arena.resize_alone(run.at, spare)) return false;
    run.room = spare;
    return true;
  }
  const Ref moved = arena.alloc(spare, alignof(uint32_t));
  if (moved == 0) return false;
  std::memcpy(arena.ptr(moved), arena.ptr(run.at), run.len + after);
  run.at = moved;
  run.room = spare;
  return true;
}

uint32_t text_grow(Elem &elem, Text &text, std::string_view indent, const char *str, size_t n) {
  const uint64_t more = indent.size() + uint64_t{n};
  if (more == 0) return ACFG_OK;
  Tree &tree = tree_of(elem);
  const uint64_t len = text.len + more;
  const auto delta = static_cast<int64_t>(record_room(len + 1) - record_room(text.len + 1));
  if (!bound_fits(tree, delta) || !run_room(tree.arena, text, more, 1)) return ACFG_E_NOMEM;
  unsigned char *const chars = tree.arena.ptr(text.at);
  std::memcpy(chars + text.len, indent.data(), indent.size());
  std::memcpy(chars + text.len + indent.size(), str, n);
  chars[len] = '\0';
  text.len = static_cast<uint32_t>(len);
  bound_move(tree, delta);
  return ACFG_OK;
}

uint32_t text_add(Elem &elem, std::string_view indent, const char *str) {
  return text_grow(elem, elem.text, indent, str, std::strlen(str));
}

}  // namespace acfg::owned
