// A requester's side in tests: the response messages waiting on its handle, put together
// again with the library's reassembly.
#ifndef ACFG_TESTS_SUPPORT_RECEIVED_BODY_H
#define ACFG_TESTS_SUPPORT_RECEIVED_BODY_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "acfg/receive.h"
#include "platform/msg.h"

namespace acfg_test {

// The body that the messages waiting on requester carry, every one of them read; a
// message that reassembly refuses, or a body left incomplete, fails the test and gives
// an empty body.
inline std::vector<uint8_t> received_body(msg_handle_t *requester) {
  acfg_rsp_reasm r;
  acfg_rsp_reasm_init(&r, 0);
  while (msg_t *m = msg_recv(requester, 0)) {
    EXPECT_EQ(
        acfg_rsp_reasm_chunk_add(&r, msg_opcode_get(m), msg_payload_get(m), msg_payload_size(m)),
        ACFG_OK);
    msg_free(m);
  }
  const uint8_t *data = nullptr;
  uint32_t size = 0;
  const uint32_t status = acfg_rsp_reasm_body_get(&r, &data, &size);
  EXPECT_EQ(status, ACFG_OK);
  std::vector<uint8_t> body;
  if (status == ACFG_OK) body.assign(data, data + size);
  acfg_rsp_reasm_cleanup(&r);
  return body;
}

}  // namespace acfg_test

#endif
