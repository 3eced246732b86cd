// Trees whose answers a full and an owned tree build alike, and the comparison of how
// the passes encode them into arrays of any capacity, for the passes' tests on the drawn
// and on a foreign record layout.
#ifndef ACFG_TESTS_WIRE_SAME_RECORDS_H
#define ACFG_TESTS_WIRE_SAME_RECORDS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "support/diag_capture.h"
#include "support/tree_builder.h"

namespace acfg_test {

inline constexpr uint8_t kPattern = 0xA5;
inline constexpr uint32_t kGuard = 64;

// Three elements whose tables hold one entry each, so that both kinds of tree send the
// same records in the same order; texts of every length modulo 4.
inline Tree three_elements(void (*init)(acfg_service_info **)) {
  static const Bytes message = command_message(101);
  Tree tree = tree_new(init);
  acfg_service_info *hdl = tree.get();
  EXPECT_EQ(acfg_elem_add(hdl, 5, 1, 1), ACFG_OK);
  EXPECT_EQ(acfg_elem_str_add(hdl, 1, "ab"), ACFG_OK);
  EXPECT_EQ(acfg_elem_intf_dependency_add(hdl, 1, 4), ACFG_OK);
  EXPECT_EQ(acfg_elem_ifindex_str_add(hdl, 1, 9, "abc"), ACFG_OK);
  EXPECT_EQ(acfg_elem_add(hdl, 5, 2, 2), ACFG_OK);
  EXPECT_EQ(acfg_elem_key_str_add_indent(hdl, 2, "key", "abcd", 0), ACFG_OK);
  EXPECT_EQ(acfg_elem_vrf_key_add_indent(hdl, 2, "red"), ACFG_OK);
  EXPECT_EQ(acfg_elem_add(hdl, 5, 3, 3), ACFG_OK);
  EXPECT_EQ(acfg_elem_ifindex_tlv_add_indent_internal(hdl, 3, 7, message.data()), ACFG_OK);
  return tree;
}

struct Encoded {
  Bytes array;  // length word, record area of the capacity, guard bytes
  std::string out, err;
};

// Encodes into an array filled with a pattern, with guard bytes past its capacity.
inline Encoded encoded(acfg_service_info *hdl, uint32_t capacity) {
  Encoded e{Bytes(4 + capacity + kGuard, kPattern), {}, {}};
  const uint32_t zero = 0;
  std::memcpy(e.array.data(), &zero, sizeof zero);
  const DiagCapture diag;
  acfg_service_info_tlv_add(hdl, e.array.data(), capacity);
  e.out = diag.out();
  e.err = diag.err();
  return e;
}

// Encodes both kinds of tree of three_elements() into arrays of each capacity: the
// records that fit, the refusals of those that do not, and the pattern left as it was
// past what was written, alike.
inline void expect_same_records(const std::vector<uint32_t> &capacities) {
  const Tree full = three_elements(acfg_hdl_init), owned = three_elements(acfg_owned_hdl_init);
  const uint32_t bound = acfg_service_info_tlv_size_get(full.get());
  ASSERT_EQ(acfg_service_info_tlv_size_get(owned.get()), bound);
  for (uint32_t capacity : capacities) {
    SCOPED_TRACE(capacity);
    const Encoded a = encoded(full.get(), capacity), b = encoded(owned.get(), capacity);
    EXPECT_EQ(b.array, a.array);
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(b.err, a.err);
    for (uint32_t i = 0; i < kGuard; ++i) ASSERT_EQ(b.array[4 + capacity + i], kPattern);
    if (capacity == bound) {
      EXPECT_EQ(word_at(b.array.data()), bound);
    }
  }
}

}  // namespace acfg_test

#endif
