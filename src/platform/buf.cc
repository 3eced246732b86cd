// I/O buffer library stand-in: a growable build block, or an attached payload read in place.
//
// Handle layout (BUF_HANDLE_SIZE bytes, offsets in bytes):
//   0  user word (the mode, read by buf_init only)
//   4  state: kBuilding, kReading, anything else for "not initialised"
//   8  current option value
//  12  payload length
//  16  capacity of the build block (0 for a read handle)
//  20  read position
//  24  storage address (4 bytes on 32-bit hosts, 8 on 64-bit ones)
// The handle need only be 4-byte aligned, so its state is copied in and out with memcpy.
#include "platform/buf.h"

#include <arpa/inet.h>
#include <sys/uio.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kBuilding = 0x42554642u;  // "BUFB"
constexpr uint32_t kReading = 0x42554652u;   // "BUFR"
constexpr uint32_t kFirstCapacity = 256;

struct State {
  uint32_t user_word;
  uint32_t state;
  uint32_t options;
  uint32_t length;
  uint32_t capacity;
  uint32_t read_pos;
  void *data;
};
static_assert(sizeof(State) <= BUF_HANDLE_SIZE, "the state fits the handle");

// Allocations left before the injected failure; -1 when no failure is armed.
long g_allocs_before_fault = -1;

void *grow(void *block, uint32_t size) {
  if (g_allocs_before_fault == 0) return nullptr;
  void *grown = std::realloc(block, size);
  if (grown && g_allocs_before_fault > 0) --g_allocs_before_fault;
  return grown;
}

State load(const void *handle) {
  State s;
  std::memcpy(&s, handle, sizeof s);
  return s;
}

// Word 0 stays the user's: only the bytes behind it are written back.
void store(void *handle, const State &s) {
  std::memcpy(static_cast<char *>(handle) + sizeof s.user_word,
              reinterpret_cast<const char *>(&s) + sizeof s.user_word,
              sizeof s - sizeof s.user_word);
}

bool option_known(uint32_t value) {
  return value == BUF_OPT_INIT || value == BUF_OPT_FIELDS || value == BUF_OPT_IN_PLACE;
}

// Loads the handle's state and checks that it is initialised in the wanted mode.
uint32_t open_as(void *handle, uint32_t wanted, State *s) {
  if (!handle) return BUF_E_ARG;
  *s = load(handle);
  return s->state == wanted ? 0 : BUF_E_STATE;
}

uint32_t append(void *handle, const void *bytes, uint32_t count) {
  State s;
  if (const uint32_t status = open_as(handle, kBuilding, &s)) return status;
  if (count == 0) return 0;
  if (!bytes) return BUF_E_ARG;
  if (count > BUF_SIZE_MAX - s.length) return BUF_E_FULL;
  const uint32_t needed = s.length + count;
  if (needed > s.capacity) {
    uint32_t capacity = s.capacity;
    while (capacity < needed) capacity = capacity > BUF_SIZE_MAX / 2 ? BUF_SIZE_MAX : capacity * 2;
    void *grown = grow(s.data, capacity);
    if (!grown) return BUF_E_NOMEM;
    s.data = grown;
    s.capacity = capacity;
  }
  std::memcpy(static_cast<unsigned char *>(s.data) + s.length, bytes, count);
  s.length = needed;
  store(handle, s);
  return 0;
}

// Gives the address of the next count bytes of a read handle and moves past them, when
// that many remain.
uint32_t take(void *handle, State &s, uint32_t count, const unsigned char **at) {
  if (count > s.length - s.read_pos) return BUF_E_END;
  *at = s.data ? static_cast<const unsigned char *>(s.data) + s.read_pos : nullptr;
  s.read_pos += count;
  store(handle, s);
  return 0;
}

}  // namespace

uint32_t buf_init(void *handle, const uint32_t *options) {
  if (!handle || !options) return BUF_E_ARG;
  State s = load(handle);
  if (s.user_word != BUF_MODE_BUILD && s.user_word != BUF_MODE_READ) return BUF_E_MODE;
  if (!option_known(options[0])) return BUF_E_OPTION;
  s = State{s.user_word, kReading, options[0], 0, 0, 0, nullptr};
  if (s.user_word == BUF_MODE_BUILD) {
    s.data = grow(nullptr, kFirstCapacity);
    if (!s.data) return BUF_E_NOMEM;
    s.state = kBuilding;
    s.capacity = kFirstCapacity;
  }
  store(handle, s);
  return 0;
}

uint32_t buf_set_options(void *handle, const uint32_t *options) {
  if (!handle || !options) return BUF_E_ARG;
  State s = load(handle);
  if (s.state != kBuilding && s.state != kReading) return BUF_E_STATE;
  if (!option_known(options[0])) return BUF_E_OPTION;
  s.options = options[0];
  store(handle, s);
  return 0;
}

uint32_t buf_write_u16(void *handle, uint32_t value) {
  if (value > 0xFFFFu) return BUF_E_ARG;
  const uint16_t wire = htons(static_cast<uint16_t>(value));
  return append(handle, &wire, sizeof wire);
}

uint32_t buf_write_data(void *handle, const void *data, uint32_t count) {
  return append(handle, data, count);
}

uint32_t buf_get_payload(void *handle, const void **data, uint32_t *size) {
  State s;
  if (const uint32_t status = open_as(handle, kBuilding, &s)) return status;
  if (!data || !size) return BUF_E_ARG;
  *data = s.data;
  *size = s.length;
  return 0;
}

uint32_t buf_get_payload_iov(void *handle, struct iovec *iov, uint32_t *count) {
  State s;
  if (const uint32_t status = open_as(handle, kBuilding, &s)) return status;
  if (!iov || !count || *count == 0) return BUF_E_ARG;
  iov[0].iov_base = s.data;
  iov[0].iov_len = s.length;
  *count = 1;
  return 0;
}

uint32_t buf_attach_payload(void *handle, const void *data, uint32_t length) {
  State s;
  if (const uint32_t status = open_as(handle, kReading, &s)) return status;
  if (!data) return BUF_E_ARG;
  s.data = const_cast<void *>(data);  // a read handle never writes through it
  s.length = length;
  s.read_pos = 0;
  store(handle, s);
  return 0;
}

uint32_t buf_read_u16(void *handle, uint16_t *value) {
  State s;
  if (const uint32_t status = open_as(handle, kReading, &s)) return status;
  if (!value) return BUF_E_ARG;
  const unsigned char *at;
  if (const uint32_t status = take(handle, s, sizeof *value, &at)) return status;
  *value = static_cast<uint16_t>(at[0] << 8 | at[1]);
  return 0;
}

uint32_t buf_read_data(void *handle, const void **value, uint32_t count) {
  State s;
  if (const uint32_t status = open_as(handle, kReading, &s)) return status;
  if (!value) return BUF_E_ARG;
  if (s.options != BUF_OPT_IN_PLACE) return BUF_E_OPTION;
  const unsigned char *at;
  if (const uint32_t status = take(handle, s, count, &at)) return status;
  *value = at;
  return 0;
}

uint32_t buf_rewind(void *handle) {
  State s;
  if (const uint32_t status = open_as(handle, kReading, &s)) return status;
  s.read_pos = 0;
  store(handle, s);
  return 0;
}

uint32_t buf_release(void *handle) {
  if (!handle) return BUF_E_ARG;
  State s = load(handle);
  if (s.state != kBuilding && s.state != kReading) return BUF_E_STATE;
  if (s.state == kBuilding) std::free(s.data);
  s = State{s.user_word, 0, 0, 0, 0, 0, nullptr};
  store(handle, s);
  return 0;
}

void buf_alloc_fault_set(uint32_t after) {
  g_allocs_before_fault = after;
}

void buf_alloc_fault_clear(void) {
  g_allocs_before_fault = -1;
}
