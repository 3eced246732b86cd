// The passes over an owned tree where the array is short or not clean: the same records
// and reports as a full tree's of the same content, padding written as zeros, nothing
// written past the capacity.
#include <gtest/gtest.h>

#include "acfg/encode.h"
#include "wire/same_records.h"

namespace acfg_test {
namespace {

// From the whole bound down to none: short by a byte and by a word, short within the
// first element's records, room for its header only.
TEST(OwnedPasses, ShortArrayTakesTheSameRecordsAsAFullTree) {
  const Tree full = three_elements(acfg_hdl_init);
  acfg_elem_info *first = nullptr;
  ASSERT_EQ(acfg_elem_info_search(full.get(), 5, 3, &first), ACFG_OK);
  const uint32_t bound = acfg_service_info_tlv_size_get(full.get());
  expect_same_records({bound, bound - 1, bound - 4, acfg_element_info_tlv_size_get(first) - 1,
                       ACFG_TLV_ELEM_LEN + 8, 0});
}

}  // namespace
}  // namespace acfg_test
