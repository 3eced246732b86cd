// TLV messages of the checkpoint client: building, framing and sending one, and reading a
// received one in place.
#ifndef ACFG_CHKPT_PYLD_MSG_H
#define ACFG_CHKPT_PYLD_MSG_H

#include <cstddef>
#include <cstdint>

#include "acfg/pyld.h"
#include "platform/msg.h"

namespace acfg {

// True when text, read at most max_chars + 1 bytes far, holds at most max_chars
// characters, and at least one unless it may be empty.
bool chkpt_text_fits(const char *text, size_t max_chars, bool may_be_empty);

// Builds one TLV message record by record. The first failing step (the buffer's set-up
// included) keeps its status and every later step does nothing, so a run of adds ends in
// one check; the buffer is released on destruction.
class PyldMsgBuilder {
 public:
  PyldMsgBuilder();
  ~PyldMsgBuilder();
  PyldMsgBuilder(const PyldMsgBuilder &) = delete;
  PyldMsgBuilder &operator=(const PyldMsgBuilder &) = delete;

  PyldMsgBuilder &add_u32(uint16_t type, uint32_t value);
  // text (checked by the caller to hold at most max_chars characters) goes as its
  // characters, its NUL and zero bytes up to the next multiple of 4.
  PyldMsgBuilder &add_text(uint16_t type, const char *text, size_t max_chars);

  // Frames the records behind their 16-bit length and sends them to {ACFG_CHKPT_NODE, sap}
  // with opcode, or as the answer to reply_to. The transport's result when sent;
  // ACFG_E_SEND when it refused; ACFG_E_INVALID, nothing sent, when the records exceed the
  // 16-bit length; ACFG_E_NOMEM; or the status of the first failed step before.
  uint32_t send(msg_handle_t *handle, uint32_t sap, uint32_t opcode, void *arg,
                const msg_t *reply_to);

 private:
  acfg_pyld_buf buf_;
  uint32_t status_;
  bool initialised_;
};

// One record read in place from a received message.
struct PyldRecord {
  uint16_t type = 0;
  uint16_t length = 0;
  const void *value = nullptr;

  // The first 4 bytes of the value as a host-order word; false for a shorter record.
  bool word(uint32_t *out) const;
};

// Reads the records of a received TLV message. Opening checks the framing before anything
// is attached: a message without payload, with fewer bytes than the length field, or
// whose length field claims more bytes than follow it is refused with ACFG_E_INVALID.
class PyldMsgReader {
 public:
  explicit PyldMsgReader(const msg_t *message);
  ~PyldMsgReader();
  PyldMsgReader(const PyldMsgReader &) = delete;
  PyldMsgReader &operator=(const PyldMsgReader &) = delete;

  // 0 when the records are ready to read, else why not.
  uint32_t status() const { return status_; }
  // The next record: 0, or the codec's status at the end of the records or at a record
  // that runs past them.
  uint32_t next(PyldRecord *record);

 private:
  acfg_pyld_buf buf_;
  uint32_t status_;
  bool initialised_ = false;
};

}  // namespace acfg

#endif
