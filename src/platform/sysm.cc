// System manager client stand-in: request/response over the message transport, and the
// directory table (formats in sysm.h).
#include "platform/sysm.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/msg.h"

// Performs one blocking exchange with the system manager per call, and keeps a per-process table
// of directory paths. An exchange fills a zeroed request struct, opens a handle on a SAP derived
// from the process id, sends the struct's raw bytes, then reads messages until one matches or the
// deadline passes. Failures pass errno and -1 up, while the manager's own status comes back as a
// positive number. The directory table is separate from the exchanges and sends no messages.
static_assert(sizeof(sysm_request) == 144, "request is 144 bytes");
static_assert(sizeof(sysm_reply_hdr) == 8, "reply header is two words");

namespace {

int g_default_timeout_ms = SYSM_TIMEOUT_DEFAULT_MS;
uint32_t g_next_xid = 1;

struct HandleCloser {
  void operator()(msg_handle_t *handle) const { msg_close(handle); }
};
struct MessageFreer {
  void operator()(msg_t *message) const { msg_free(message); }
};
using Message = std::unique_ptr<msg_t, MessageFreer>;

int fail(int e) {
  errno = e;
  return -1;
}

// Copies text (null: empty) into a request's text field; false when it does not fit.
bool put_text(char (&field)[SYSM_TEXT_MAX], const char *text) {
  // Leaving the field untouched is enough for null, because the caller zeroed the request; the
  // same zeros terminate a copied text. With 64-byte fields, 63 characters fit and 64 are refused.
  if (text == nullptr) return true;
  const std::size_t length = std::strlen(text);
  if (length >= sizeof field) return false;
  std::memcpy(field, text, length);
  return true;
}

long long now_ms() {
  // The monotonic clock keeps a change of the system time from stretching or cutting short a wait.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The awaited reply, told apart from anything else that may reach the client handle.
bool is_reply(const msg_t *message, uint32_t opcode, uint32_t sap) {
  return msg_opcode_get(message) == opcode && msg_sender_sap_get(message) == sap;
}

// Reads without a bounds check, so the caller must first know that the payload holds a whole reply
// header.
uint32_t reply_word(const msg_t *message, std::size_t offset) {
  uint32_t word;
  std::memcpy(&word, static_cast<const unsigned char *>(msg_payload_get(message)) + offset,
              sizeof word);
  return word;
}

// Hands the reply data out as a heap block of its own.
int take_reply_data(const msg_t *message, void **reply, uint32_t *reply_len) {
  // Cannot wrap below zero, since the caller has refused payloads shorter than the header; a
  // payload of 136 bytes gives 128 bytes of data.
  const uint32_t length = msg_payload_size(message) - sizeof(sysm_reply_hdr);
  // malloc(0) may return null, which would look like lack of memory, so an empty reply still gets
  // one byte.
  void *block = std::malloc(length != 0 ? length : 1);
  if (block == nullptr) return fail(ENOMEM);
  if (length != 0)
    std::memcpy(
        block,
        static_cast<const unsigned char *>(msg_payload_get(message)) + sizeof(sysm_reply_hdr),
        length);
  *reply = block;
  *reply_len = length;
  return 0;
}

}  // namespace

int sysm_req_resp(uint32_t opcode, uint32_t mode, uint32_t node, void **reply, uint32_t *reply_len,
                  const char *name, const char *detail, uint32_t sap, uint32_t id,
                  uint32_t timeout_ms) {
  if (reply == nullptr || reply_len == nullptr) return fail(EINVAL);
  sysm_request request{};
  request.xid = g_next_xid++;
  request.id = id;
  request.mode = mode;
  request.node = node;
  if (!put_text(request.name, name) || !put_text(request.detail, detail)) return fail(ENAMETOOLONG);

  const std::unique_ptr<msg_handle_t, HandleCloser> handle(
      msg_open(SYSM_CLIENT_SAP_BASE | static_cast<uint32_t>(getpid())));
  if (handle == nullptr) return -1;
  if (msg_send(handle.get(), MSG_NODE_LOCAL, sap, opcode, &request, sizeof request, nullptr,
               nullptr, nullptr) < 0)
    return -1;

  // msg_recv() takes an int and treats a negative one as no limit, so larger timeouts are capped
  // at INT_MAX.
  const long long wait_ms = timeout_ms == 0        ? g_default_timeout_ms
                            : timeout_ms > INT_MAX ? INT_MAX
                                                   : timeout_ms;
  const long long deadline = now_ms() + wait_ms;
  for (;;) {
    // Messages that are not the reply never extend the wait, however many keep coming.
    const long long left = deadline - now_ms();
    // Must come before msg_recv(), where a negative remainder would wait for ever.
    if (left <= 0) return fail(ETIMEDOUT);
    const Message message(msg_recv(handle.get(), static_cast<int>(left)));
    if (message == nullptr) return -1;
    if (!is_reply(message.get(), opcode, sap)) continue;
    if (msg_payload_size(message.get()) < sizeof(sysm_reply_hdr)) return fail(EBADMSG);
    // A late answer to an exchange that timed out can arrive here, because later exchanges of this
    // process bind the same SAP.
    if (reply_word(message.get(), offsetof(sysm_reply_hdr, xid)) != request.xid) continue;
    const uint32_t status = reply_word(message.get(), offsetof(sysm_reply_hdr, status));
    // A larger value would turn negative as an int and could be mistaken for the -1 of a local
    // failure.
    if (status > INT_MAX) return fail(EBADMSG);
    if (status != 0) return static_cast<int>(status);
    return take_reply_data(message.get(), reply, reply_len);
  }
}

void sysm_timeout_default_set(int timeout_ms) {
  g_default_timeout_ms = timeout_ms > 0 ? timeout_ms : SYSM_TIMEOUT_DEFAULT_MS;
}

namespace {

// The directory table: one path per kind, empty for none.
struct DirTable {
  char paths[SYSM_DIR_KINDS][SYSM_DIR_MAX];
};

// Built on first use, so the startup default is in place before any lookup or change.
DirTable &dirs() {
  static DirTable table = [] {
    DirTable initial{};
    std::strcpy(initial.paths[SYSM_DIR_STARTUP], SYSM_STARTUP_DIR_DEFAULT);
    return initial;
  }();
  return table;
}

}  // namespace

const char *sysm_dir_get(void *, uint32_t kind, uint32_t) {
  if (kind >= SYSM_DIR_KINDS || dirs().paths[kind][0] == '\0') {
    errno = ENOENT;
    return nullptr;
  }
  return dirs().paths[kind];
}

int sysm_dir_set(uint32_t kind, const char *path) {
  if (kind >= SYSM_DIR_KINDS) return fail(EINVAL);
  const std::size_t length = path != nullptr ? std::strlen(path) : 0;
  if (length >= SYSM_DIR_MAX) return fail(ENAMETOOLONG);
  // Clearing the whole entry first removes the tail of a longer old path and supplies the
  // terminator; a null or empty path thus leaves the kind with no directory.
  std::memset(dirs().paths[kind], 0, SYSM_DIR_MAX);
  if (length != 0) std::memcpy(dirs().paths[kind], path, length);
  return 0;
}
