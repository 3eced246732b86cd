// Bodies that the fuzzer found to break the decoder, kept as regression cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "acfg/receive.h"

namespace {

// A body of the given records, each a type, a value length and that many zero bytes.
std::vector<uint8_t> body_of(std::initializer_list<std::pair<uint32_t, uint32_t>> records) {
  std::vector<uint8_t> body(8, 0);
  for (const auto &[type, length] : records) {
    const uint32_t header[2] = {type, length};
    body.insert(body.end(), reinterpret_cast<const uint8_t *>(header),
                reinterpret_cast<const uint8_t *>(header) + sizeof header);
    body.resize(body.size() + (length + 3) / 4 * 4, 0);
  }
  const uint32_t used = static_cast<uint32_t>(body.size() - 8);
  std::memcpy(body.data() + 4, &used, sizeof used);
  return body;
}

TEST(ReceiveFindings, LoneKeyRecordIsMalformedNotOverrun) {
  // Element header, its text (the NUL), then one key record without its lines and key.
  const std::vector<uint8_t> body = body_of({{0, 20}, {2, 1}, {7, 4}});
  acfg_rsp_decoded *decoded = nullptr;
  uint32_t fault = 0;
  EXPECT_EQ(acfg_rsp_body_decode(body.data(), static_cast<uint32_t>(body.size()), &decoded, &fault),
            ACFG_E_RSP_MALFORMED);
  EXPECT_EQ(decoded, nullptr);
  EXPECT_EQ(fault, 8u + 28u + 12u + 12u);  // where the key's lines record should be
}

}  // namespace
