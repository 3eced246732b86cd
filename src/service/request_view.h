// A bounded view of a request's payload: the only way the library reads a request.
//
// A request comes from another process and may be shorter than its layout. The view holds
// the bytes the message really carries (msg_payload_size), and every read is clipped to
// them: a scalar field the payload does not hold whole reads as 0, and a field read as
// bytes yields only its part that is present.
#ifndef ACFG_SRC_SERVICE_REQUEST_VIEW_H
#define ACFG_SRC_SERVICE_REQUEST_VIEW_H

#include <algorithm>
#include <cstddef>
#include <span>

#include "acfg/request.h"
#include "platform/msg.h"
#include "util/unaligned.h"

namespace acfg {

class RequestView {
 public:
  explicit RequestView(const msg_t *message) {
    const auto *data = static_cast<const unsigned char *>(msg_payload_get(message));
    if (data != nullptr) payload_ = {data, msg_payload_size(message)};
  }

  // The value of type T at offset, or 0 when the payload ends before it does.
  template <typename T>
  T scalar(size_t offset) const {
    const std::span<const unsigned char> field = bytes(offset, sizeof(T));
    return field.size() == sizeof(T) ? unaligned::load<T>(field.data()) : T{};
  }

  // The part of the size bytes at offset that the payload holds; empty when none.
  std::span<const unsigned char> bytes(size_t offset, size_t size) const {
    if (offset >= payload_.size()) return {};
    return payload_.subspan(offset, std::min(size, payload_.size() - offset));
  }

 private:
  std::span<const unsigned char> payload_;
};

}  // namespace acfg

// Reads of one named field of acfg_req_payload.
#define ACFG_REQ_SCALAR(view, field) \
  (view).scalar<decltype(acfg_req_payload::field)>(offsetof(acfg_req_payload, field))
#define ACFG_REQ_BYTES(view, field) \
  (view).bytes(offsetof(acfg_req_payload, field), sizeof(acfg_req_payload::field))

#endif
