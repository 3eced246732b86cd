// Shared benchmark set-up (see fixtures.h).
#include "fixtures.h"

#include <cstdlib>
#include <cstring>

#include "acfg/encode.h"
#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "transport.h"

namespace acfg_bench {

namespace {

constexpr uint32_t kLocalSap = 3100, kDiscardReplySap = 3199;

}  // namespace

// Opened on the first call and kept for the life of the process; later calls return the same
// handle.
msg_handle_t *local_handle() {
  static msg_handle_t *const handle = msg_open(kLocalSap);
  return handle;
}

const msg_t *local_request() {
  static msg_t *const request = request_new(kDiscardReplySap);
  return request;
}

// The size pass comes first because its result bounds the encoding pass. The status goes at offset
// 0, four zero bytes at offset 4 and the elements from offset 8, hence the 8 bytes beyond the
// bound.
void passes_run(acfg_service_info *hdl, uint8_t *body) {
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  std::memcpy(body, &hdl->status, sizeof hdl->status);
  std::memset(body + 4, 0, 4);
  acfg_service_info_tlv_add(hdl, body + 4, bound);
}

std::vector<uint8_t> body_of(acfg_service_info *hdl) {
  std::vector<uint8_t> body(acfg_service_info_tlv_size_get(hdl) + 8, 0);
  passes_run(hdl, body.data());
  return body;
}

// Capture mode is on only around this one answer, and the shared list is emptied before it so that
// no earlier payloads mix in. A failed answer gives an empty list, not a partial one.
std::vector<std::vector<uint8_t>> chunks_of(const Workload &w, TreeKind kind) {
  captured_payloads().clear();
  send_mode_set(SendMode::kCapture);
  const uint32_t status = acfg_respond(tree_build(w, kind), local_handle(), local_request());
  send_mode_set(SendMode::kForward);
  std::vector<std::vector<uint8_t>> chunks = std::move(captured_payloads());
  captured_payloads().clear();
  if (status != ACFG_OK) chunks.clear();
  return chunks;
}

// A failing step skips the later ones, but the reassembly state is cleaned up on every path. With
// no chunks, the status comes from acfg_rsp_reasm_body_get().
uint32_t receive_run(const std::vector<std::vector<uint8_t>> &chunks) {
  acfg_rsp_reasm r;
  acfg_rsp_reasm_init(&r, 0);
  uint32_t status = ACFG_OK;
  for (const std::vector<uint8_t> &c : chunks) {
    status =
        acfg_rsp_reasm_chunk_add(&r, ACFG_OPC_RESPONSE, c.data(), static_cast<uint32_t>(c.size()));
    if (status != ACFG_OK) break;
  }
  const uint8_t *body = nullptr;
  uint32_t size = 0;
  if (status == ACFG_OK) status = acfg_rsp_reasm_body_get(&r, &body, &size);
  if (status == ACFG_OK) {
    acfg_rsp_decoded *decoded = nullptr;
    uint32_t fault = 0;
    status = acfg_rsp_body_decode(body, size, &decoded, &fault);
    acfg_rsp_decoded_cleanup(decoded);
  }
  acfg_rsp_reasm_cleanup(&r);
  return status;
}

}  // namespace acfg_bench
