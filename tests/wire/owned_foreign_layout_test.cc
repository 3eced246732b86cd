// The passes over an owned tree on a command-line library that lays its records out
// unlike platform/cli_tlv.h draws them (here, on 8-byte boundaries): an owned tree's
// records are measured and appended through the platform as a full tree's are, with the
// same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "acfg/encode.h"
#include "platform/cli_tlv.h"
#include "support/seams.h"
#include "util/unaligned.h"
#include "wire/same_records.h"

namespace {

constexpr uint32_t kAlign = 8;

}  // namespace

extern "C" ACFG_TEST_INTERPOSE uint32_t tlv32_len_get(uint32_t n) {
  return n > UINT32_MAX - (kAlign - 1) ? UINT32_MAX : (n + kAlign - 1) & ~(kAlign - 1);
}

extern "C" ACFG_TEST_INTERPOSE uint32_t tlv32_array_add(void *array, uint32_t capacity,
                                                        uint32_t type, uint32_t length,
                                                        const void *value, uint32_t flags) {
  using acfg::unaligned::load;
  using acfg::unaligned::store;
  if (array == nullptr || (value == nullptr && length != 0)) return TLV32_E_ARG;
  if (flags != 0) return TLV32_E_FLAGS;
  const uint32_t used = load(array);
  const uint32_t room = tlv32_len_get(length + TLV32_HDR_LEN);
  if (used > capacity || room > capacity - used) return TLV32_E_FULL;
  auto *at = static_cast<unsigned char *>(array) + sizeof used + used;
  std::memset(at, 0, room);
  store(at, 0, type);
  store(at, 4, length);
  std::memcpy(at + TLV32_HDR_LEN, value, length);
  store(array, 0, used + room);
  return TLV32_OK;
}

namespace acfg_test {
namespace {

TEST(OwnedForeignLayout, RecordsAreTheFullTreesRecords) {
  const Tree full = three_elements(acfg_hdl_init);
  const uint32_t bound = acfg_service_info_tlv_size_get(full.get());
  ASSERT_EQ(bound % kAlign, 0u) << "the platform's layout is the one measured";
  expect_same_records({bound, bound - 1, kAlign, 0});
}

}  // namespace
}  // namespace acfg_test
