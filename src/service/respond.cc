// Response transmission: one send buffer, headers written in place, chunks sent straight
// out of it.
//
// Send buffer, T + 16 bytes, T = 8 + the bound of the size pass:
//
//   0        16       20            24
//   | header | status | length word | records ... | unused tail (zeroed) |
//            ^ body offset 0                                     body offset T ^
//
// Chunk k covers body bytes [51200 k, min(51200 (k + 1), T)). Its header goes into the 16
// bytes just in front of its data, which held the end of chunk k - 1: that chunk has been
// sent by then, so no byte is copied.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "acfg/encode.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "elem/tree_watch.h"
#include "platform/msg.h"
#include "trace/diag.h"
#include "trace/trace.h"

namespace {

struct FreeBlock {
  void operator()(unsigned char *block) const { std::free(block); }
};
using SendBuffer = std::unique_ptr<unsigned char[], FreeBlock>;

// From this size on, the send buffer asks the kernel for huge pages: a fresh buffer costs
// a page fault for every page the encoding first writes, which for a body of tens of
// megabytes in 4 KiB pages takes several times as long as the encoding itself.
constexpr size_t kHugePagesFrom = size_t{4} << 20;

// Advises huge pages for the whole pages of the n bytes at block; only advice, so its
// result does not matter.
void huge_pages_advise(unsigned char *block, size_t n) {
  if (n < kHugePagesFrom) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + n) & ~(page - 1);
  madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

// The requester's SAP, the first word of the request payload; false when there is none.
bool reply_sap_get(const msg_t *msg, uint32_t *sap) {
  const void *payload = msg_payload_get(msg);
  if (payload == nullptr || msg_payload_size(msg) < sizeof *sap) return false;
  std::memcpy(sap, payload, sizeof *sap);
  return true;
}

// Fills the body behind the first header: status, length word, records. Bytes of the
// record area that no record took (the bound may exceed what is written) are cleared,
// so that no stale heap content leaves the process.
void body_encode(acfg_service_info *hdl, unsigned char *body, uint32_t bound) {
  unsigned char *const length_word = body + ACFG_RSP_BODY_LENGTH_OFFSET;
  std::memcpy(body + ACFG_RSP_BODY_STATUS_OFFSET, &hdl->status, sizeof hdl->status);
  const uint32_t zero = 0;
  std::memcpy(length_word, &zero, sizeof zero);
  acfg_service_info_tlv_add(hdl, length_word, bound);
  uint32_t used;
  std::memcpy(&used, length_word, sizeof used);
  if (used < bound) std::memset(body + ACFG_RSP_BODY_HEAD_SIZE + used, 0, bound - used);
}

uint32_t chunks_send(msg_handle_t *handle, uint32_t reply_sap, unsigned char *body,
                     uint32_t total) {
  uint32_t options[MSG_SEND_OPTIONS_WORDS] = {1};
  uint32_t sent = 0;
  while (sent < total) {
    const uint32_t chunk = std::min<uint32_t>(total - sent, ACFG_RSP_CHUNK_MAX);
    const acfg_rsp_chunk_hdr header{
        static_cast<uint8_t>(sent + chunk == total), {0, 0, 0}, total, msg_sap_get(handle), chunk};
    unsigned char *const at = body + sent - sizeof header;
    std::memcpy(at, &header, sizeof header);
    acfg_trace("ACFG: Sending Data. Payload size = %d", static_cast<int>(chunk));
    if (msg_send(handle, MSG_NODE_LOCAL, reply_sap, ACFG_OPC_RESPONSE, at,
                 chunk + ACFG_RSP_CHUNK_HDR_SIZE, nullptr, nullptr, options) < 0) {
      acfg_trace("ACFG: Unable to send data. Errno = %d", msg_errno_get(handle));
      return acfg_status_from_errno(msg_errno_get(handle));
    }
    sent += chunk;
  }
  return ACFG_OK;
}

}  // namespace

void acfg_set_response_status(acfg_service_info *hdl, uint32_t status) {
  if (hdl != nullptr) hdl->status = status;
}

uint32_t acfg_respond(acfg_service_info *hdl, msg_handle_t *handle, const msg_t *msg) {
  if (hdl == nullptr) return ACFG_E_INVALID;  // a tree that acfg_hdl_init could not make
  // A second answer would read and free the memory of a released tree.
  if (!acfg::tree_usable(hdl, "acfg_respond")) return ACFG_E_MISUSE;
  // The request is checked before anything is sized or encoded for it.
  if (handle == nullptr) {
    acfg_service_info_cleanup(hdl);
    return ACFG_E_NO_MSG_HANDLE;
  }
  uint32_t reply_sap;
  if (!reply_sap_get(msg, &reply_sap)) {
    acfg_trace("ACFG: Request payload without reply SAP (%d bytes)",
               static_cast<int>(msg_payload_size(msg)));
    acfg_service_info_cleanup(hdl);
    return ACFG_E_INVALID;
  }
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  // A requester refuses a larger body at its first chunk: it is not sent at all.
  if (bound > ACFG_RSP_BODY_MAX - ACFG_RSP_BODY_HEAD_SIZE) {
    acfg::diag_err(
        "acfg: the answer to a request on SAP %u is not sent: its body of %llu bytes is larger "
        "than the %u bytes (64 MiB) that a requester accepts (ACFG_E_TOO_LARGE)\n",
        msg_sap_get(handle), static_cast<unsigned long long>(bound) + ACFG_RSP_BODY_HEAD_SIZE,
        ACFG_RSP_BODY_MAX);
    acfg_service_info_cleanup(hdl);
    return ACFG_E_TOO_LARGE;
  }
  const uint32_t total = bound + ACFG_RSP_BODY_HEAD_SIZE;
  SendBuffer buffer(static_cast<unsigned char *>(std::malloc(total + ACFG_RSP_CHUNK_HDR_SIZE)));
  if (buffer == nullptr) return ACFG_E_NOMEM;
  huge_pages_advise(buffer.get(), total + ACFG_RSP_CHUNK_HDR_SIZE);

  unsigned char *const body = buffer.get() + ACFG_RSP_CHUNK_HDR_SIZE;
  body_encode(hdl, body, bound);
  acfg_trace("ACFG: Sending Configuration. Response size = %d", static_cast<int>(total));
  acfg::tree_answer_started();  // from here the requester hears of it, whatever follows
  const uint32_t status = chunks_send(handle, reply_sap, body, total);
  // The tree is released once the requester has the last chunk: the release pass traces
  // nothing and no result depends on it. The send buffer goes first, since one large
  // block freed after the tree's many small ones would make the allocator merge them all.
  buffer.reset();
  acfg_service_info_cleanup(hdl);
  return status;
}
