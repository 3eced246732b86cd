// Debug facility stand-in: a table of debug elements and one ring buffer of history events.
#include "platform/dbg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

// Keeps per-element debug settings and records events in a fixed ring, both in static storage
// under one mutex. Callers create an element, then ask dbg_hist_check or dbg_level_check about it
// before recording or printing; dbg_hist_event and dbg_print do not consult the element
// themselves. The ring is described by the index of its oldest record and a count, from which both
// the write slot and the read positions are derived.
char dbg_module_name[64] = "acfg";

namespace {

constexpr uint32_t kMaxElems = 64;

// Guards the element table and the ring: services may trace from several threads.
std::mutex g_lock;

struct Elem {
  bool used;
  bool hist;
  uint32_t flags;
};
Elem g_elems[kMaxElems + 1];  // index = element handle; slot 0 is "no element"
uint32_t g_elem_count = 0;

struct Event {
  uint32_t id;
  uint32_t length;
  unsigned char bytes[DBG_HIST_RECORD_MAX];
};
Event g_ring[DBG_HIST_CAPACITY];
size_t g_ring_start = 0;  // oldest record
size_t g_ring_count = 0;

// Takes no lock itself: callers already hold g_lock, which is not recursive. The range test comes
// before the table is indexed, so an arbitrary handle gives null.
Elem *elem_at(uint32_t elem) {
  return elem >= 1 && elem <= kMaxElems && g_elems[elem].used ? &g_elems[elem] : nullptr;
}

}  // namespace

uint32_t dbg_elem_create(const char *) {
  const std::lock_guard<std::mutex> guard(g_lock);
  // Handles run from 1 to kMaxElems and are not reused, so the count is also the last handle given
  // out.
  if (g_elem_count == kMaxElems) return 0;
  const uint32_t elem = ++g_elem_count;
  g_elems[elem] = Elem{true, true, 0};
  return elem;
}

void dbg_elem_flags_set(uint32_t elem, uint32_t flags) {
  const std::lock_guard<std::mutex> guard(g_lock);
  if (Elem *e = elem_at(elem)) e->flags = flags;
}

void dbg_elem_hist_set(uint32_t elem, int enabled) {
  const std::lock_guard<std::mutex> guard(g_lock);
  if (Elem *e = elem_at(elem)) e->hist = enabled != 0;
}

int dbg_hist_check(uint32_t, uint32_t elem) {
  const std::lock_guard<std::mutex> guard(g_lock);
  const Elem *e = elem_at(elem);
  // Zero means record, so an unknown element answers 1 and is skipped.
  return e != nullptr && e->hist ? 0 : 1;
}

void dbg_hist_event(uint32_t event, uint32_t length, const void *record) {
  if (length > DBG_HIST_RECORD_MAX) length = DBG_HIST_RECORD_MAX;
  // A null record still leaves an event in the ring, with its id and length 0.
  if (record == nullptr) length = 0;
  const std::lock_guard<std::mutex> guard(g_lock);
  // Must be computed before the start moves. In a full ring the slot is the oldest record: with
  // start 5 and count 256, 261 % 256 gives 5, and the start then becomes 6.
  const size_t slot = (g_ring_start + g_ring_count) % DBG_HIST_CAPACITY;
  if (g_ring_count == DBG_HIST_CAPACITY)
    g_ring_start = (g_ring_start + 1) % DBG_HIST_CAPACITY;  // the oldest record gives way
  else
    ++g_ring_count;
  g_ring[slot].id = event;
  g_ring[slot].length = length;
  if (length != 0) std::memcpy(g_ring[slot].bytes, record, length);
}

int dbg_level_check(uint32_t elem, uint32_t, uint32_t, uint32_t flags) {
  const std::lock_guard<std::mutex> guard(g_lock);
  const Elem *e = elem_at(elem);
  // All requested bits must be set: asking for 3 fails when only 1 is set, while asking for 0
  // succeeds for any existing element.
  return e != nullptr && (e->flags & flags) == flags;
}

void dbg_print(int, const char *module, int, const char *format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut, which can take its newline too; the check below then adds
  // one.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  const size_t n = std::strlen(line);
  const bool has_newline = n != 0 && line[n - 1] == '\n';
  std::fprintf(stderr, "%s: %s%s", module != nullptr ? module : "", line, has_newline ? "" : "\n");
}

void dbg_hist_print_header(uint32_t a5, const char *event_name, uint32_t a1, uint32_t a3,
                           uint32_t a4) {
  std::printf("[%u %u %u %u] %s", a5, a1, a3, a4, event_name != nullptr ? event_name : "?");
}

size_t dbg_hist_count(void) {
  const std::lock_guard<std::mutex> guard(g_lock);
  return g_ring_count;
}

int dbg_hist_get(size_t index, uint32_t *event, const void **record, uint32_t *length) {
  const std::lock_guard<std::mutex> guard(g_lock);
  if (index >= g_ring_count) return -1;
  // Index 0 is the oldest record. With start 6 in a full ring, index 255 reaches slot 5, the
  // newest.
  const Event &e = g_ring[(g_ring_start + index) % DBG_HIST_CAPACITY];
  if (event != nullptr) *event = e.id;
  if (record != nullptr) *record = e.bytes;
  if (length != nullptr) *length = e.length;
  return 0;
}

// Only the positions are reset; element settings stay, and old bytes remain until their slots are
// written again.
void dbg_hist_clear(void) {
  const std::lock_guard<std::mutex> guard(g_lock);
  g_ring_start = 0;
  g_ring_count = 0;
}
