// TLV message framing of the checkpoint client.
//
// Message, as sent and received:
//   +0  record-area length in bytes, u16, host byte order
//   +2  records, that many bytes, in the payload TLV format:
//         type u16, length u16 (the codec's byte order), value of length bytes
// Numbers are 4-byte values in host order. A string goes as its characters, its NUL and
// zero bytes up to the next multiple of 4, so the peer always finds it terminated.
#include "chkpt/pyld_msg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "acfg/chkpt.h"
#include "acfg/elem.h"
#include "util/unaligned.h"

namespace acfg {

namespace {

constexpr size_t kFramingSize = sizeof(uint16_t);
// Room for the longest string field (127 characters) with its NUL and padding.
constexpr size_t kTextRoom = 132;

struct FreeDeleter {
  void operator()(void *block) const { std::free(block); }
};

}  // namespace

bool chkpt_text_fits(const char *text, size_t max_chars, bool may_be_empty) {
  if (!text) return false;
  const size_t length = strnlen(text, max_chars + 1);
  return length <= max_chars && (may_be_empty || length > 0);
}

PyldMsgBuilder::PyldMsgBuilder()
    : status_(acfg_pyld_tlv_init(&buf_, ACFG_PYLD_MODE_BUILD)), initialised_(status_ == 0) {}

PyldMsgBuilder::~PyldMsgBuilder() {
  if (initialised_) acfg_pyld_tlv_release(&buf_);
}

PyldMsgBuilder &PyldMsgBuilder::add_u32(uint16_t type, uint32_t value) {
  if (status_ == 0) status_ = acfg_pyld_tlv_add(&buf_, type, sizeof value, &value);
  return *this;
}

PyldMsgBuilder &PyldMsgBuilder::add_text(uint16_t type, const char *text, size_t max_chars) {
  if (status_ != 0) return *this;
  char padded[kTextRoom] = {};
  std::memcpy(padded, text, strnlen(text, std::min(max_chars, kTextRoom - 1)));
  const auto length = static_cast<uint16_t>(acfg_get_padded_string_length(padded));
  status_ = acfg_pyld_tlv_add(&buf_, type, length, padded);
  return *this;
}

uint32_t PyldMsgBuilder::send(msg_handle_t *handle, uint32_t sap, uint32_t opcode, void *arg,
                              const msg_t *reply_to) {
  if (status_ != 0) return status_;
  const void *records = nullptr;
  uint32_t size = 0;
  if (const uint32_t status = acfg_pyld_tlv_get_payload(&buf_, &records, &size)) return status;
  if (size > UINT16_MAX) return ACFG_E_INVALID;
  std::unique_ptr<unsigned char, FreeDeleter> message(
      static_cast<unsigned char *>(std::malloc(kFramingSize + size)));
  if (!message) return ACFG_E_NOMEM;
  const auto length = static_cast<uint16_t>(size);
  std::memcpy(message.get(), &length, kFramingSize);
  std::memcpy(message.get() + kFramingSize, records, size);
  const int sent = msg_send(handle, ACFG_CHKPT_NODE, sap, opcode, message.get(),
                            static_cast<uint32_t>(kFramingSize + size), arg, reply_to, nullptr);
  if (sent == -1) return ACFG_E_SEND;
  return static_cast<uint32_t>(sent);
}

bool PyldRecord::word(uint32_t *out) const {
  if (length < sizeof *out) return false;
  std::memcpy(out, value, sizeof *out);
  return true;
}

PyldMsgReader::PyldMsgReader(const msg_t *message) : status_(ACFG_E_INVALID) {
  const auto *payload = static_cast<const unsigned char *>(msg_payload_get(message));
  const uint32_t size = msg_payload_size(message);
  if (!payload || size < kFramingSize) return;
  const auto length = acfg::unaligned::load<uint16_t>(payload);
  if (length > size - kFramingSize) return;
  status_ = acfg_pyld_tlv_init(&buf_, ACFG_PYLD_MODE_READ);
  if (status_ != 0) return;
  initialised_ = true;
  status_ = acfg_pyld_tlv_attach_payload(&buf_, payload + kFramingSize, length);
}

PyldMsgReader::~PyldMsgReader() {
  if (initialised_) acfg_pyld_tlv_release(&buf_);
}

uint32_t PyldMsgReader::next(PyldRecord *record) {
  if (status_ != 0) return status_;
  return acfg_pyld_tlv_get_next(&buf_, &record->type, &record->length, &record->value);
}

}  // namespace acfg
