// Reassembly of a response body from its chunks, each checked against the header of the
// first before any byte of it is copied.
#include <cstdlib>
#include <cstring>

#include "acfg/encode.h"
#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"

namespace {

// The fault of this chunk, or 0. r is the stream before the chunk.
uint32_t chunk_check(const acfg_rsp_reasm &r, const acfg_rsp_chunk_hdr &h, uint32_t length) {
  if (h.chunk_size == 0 || h.chunk_size > ACFG_RSP_CHUNK_MAX) return ACFG_E_RSP_SIZE;
  // The caller has already checked that length covers the header, so this subtraction cannot wrap.
  // The payload must be exactly header plus chunk_size.
  if (length - ACFG_RSP_CHUNK_HDR_SIZE < h.chunk_size) return ACFG_E_RSP_TRUNCATED;
  if (length - ACFG_RSP_CHUNK_HDR_SIZE > h.chunk_size) return ACFG_E_RSP_SIZE;
  // No body yet means this is the first chunk: its total_size is held to the limit here, before
  // chunk_take allocates that much.
  if (r.body == nullptr) {
    if (h.total_size < ACFG_RSP_BODY_HEAD_SIZE) return ACFG_E_RSP_SIZE;
    if (h.total_size > r.limit) return ACFG_E_RSP_TOO_LARGE;
  } else {
    if (h.total_size != r.total_size) return ACFG_E_RSP_SIZE;
    if (h.sap != r.sap) return ACFG_E_RSP_ORDER;
  }
  // received never exceeds total_size, so neither this subtraction nor the sum below wraps. With
  // total 100 and 60 received, a chunk of 41 is refused; one of 40 ends the body and must carry
  // is_last 1.
  if (h.chunk_size > h.total_size - r.received) return ACFG_E_RSP_SIZE;
  const bool ends_body = r.received + h.chunk_size == h.total_size;
  if (h.is_last > 1 || (h.is_last == 1) != ends_body) return ACFG_E_RSP_ORDER;
  return ACFG_OK;
}

// Changes r only once the chunk has passed every check. The first chunk allocates the whole body,
// so later ones just append at received.
uint32_t chunk_take(acfg_rsp_reasm *r, const uint8_t *payload, uint32_t length) {
  if (payload == nullptr || length < ACFG_RSP_CHUNK_HDR_SIZE) return ACFG_E_RSP_TRUNCATED;
  acfg_rsp_chunk_hdr h;
  // Copied out because the payload may have any alignment.
  std::memcpy(&h, payload, sizeof h);
  if (const uint32_t fault = chunk_check(*r, h, length); fault != ACFG_OK) return fault;
  if (r->body == nullptr) {
    r->body = static_cast<uint8_t *>(std::malloc(h.total_size));
    if (r->body == nullptr) return ACFG_E_NOMEM;
    r->total_size = h.total_size;
    r->sap = h.sap;
  }
  std::memcpy(r->body + r->received, payload + ACFG_RSP_CHUNK_HDR_SIZE, h.chunk_size);
  r->received += h.chunk_size;
  return ACFG_OK;
}

}  // namespace

void acfg_rsp_reasm_init(acfg_rsp_reasm *r, uint32_t limit) {
  if (r == nullptr) return;
  *r = acfg_rsp_reasm{};
  r->limit = limit != 0 ? limit : ACFG_RSP_BODY_MAX_DEFAULT;
}

uint32_t acfg_rsp_reasm_chunk_add(acfg_rsp_reasm *r, uint32_t opcode, const void *payload,
                                  uint32_t length) {
  if (r == nullptr) return ACFG_E_INVALID;
  // A fault from chunk_take sticks until cleanup or init. The opcode and order refusals below are
  // returned without being stored, so they leave the stream as it was.
  if (r->status != ACFG_OK) return r->status;
  if (opcode != ACFG_OPC_RESPONSE) return ACFG_E_RSP_OPCODE;
  // A complete body stays available; what comes after it is no part of it.
  if (r->body != nullptr && r->received == r->total_size) return ACFG_E_RSP_ORDER;
  r->status = chunk_take(r, static_cast<const uint8_t *>(payload), length);
  return r->status;
}

uint32_t acfg_rsp_reasm_body_get(const acfg_rsp_reasm *r, const uint8_t **body, uint32_t *size) {
  if (r == nullptr || body == nullptr || size == nullptr) return ACFG_E_INVALID;
  if (r->status != ACFG_OK) return r->status;
  // The body handed out still belongs to r and is freed by cleanup.
  if (r->body == nullptr || r->received != r->total_size) return ACFG_E_RSP_INCOMPLETE;
  *body = r->body;
  *size = r->total_size;
  return ACFG_OK;
}

uint32_t acfg_rsp_reasm_sap_get(const acfg_rsp_reasm *r) {
  return r != nullptr ? r->sap : 0;
}

void acfg_rsp_reasm_cleanup(acfg_rsp_reasm *r) {
  if (r == nullptr) return;
  std::free(r->body);
  // The limit is passed by value, so it outlasts the reset, and the cleared body pointer makes a
  // second cleanup harmless.
  acfg_rsp_reasm_init(r, r->limit);
}
