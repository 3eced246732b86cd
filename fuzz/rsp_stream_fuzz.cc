// The receiving side's chunk reassembly on an arbitrary stream of messages, and the body
// decoder on whatever body it completes. The input is a sequence of messages, each a
// 16-bit little-endian payload length followed by the payload; a length of 0xFFFF marks a
// message of another opcode.
#include <cstdint>
#include <cstring>

#include "acfg/receive.h"
#include "acfg/request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  acfg_rsp_reasm reasm;
  acfg_rsp_reasm_init(&reasm, 1u << 20);
  size_t at = 0;
  while (at + 2 <= size) {
    uint16_t length;
    std::memcpy(&length, data + at, sizeof length);
    at += 2;
    const bool foreign = length == 0xFFFF;
    if (foreign) length = 16;
    if (length > size - at) length = static_cast<uint16_t>(size - at);
    acfg_rsp_reasm_chunk_add(&reasm, foreign ? ACFG_OPC_REQUEST : ACFG_OPC_RESPONSE, data + at,
                             length);
    at += length;
  }
  const uint8_t *body = nullptr;
  uint32_t body_size = 0;
  if (acfg_rsp_reasm_body_get(&reasm, &body, &body_size) == 0) {
    acfg_rsp_decoded *decoded = nullptr;
    uint32_t fault = 0;
    acfg_rsp_body_decode(body, body_size, &decoded, &fault);
    acfg_rsp_decoded_cleanup(decoded);
  }
  acfg_rsp_reasm_cleanup(&reasm);
  return 0;
}
