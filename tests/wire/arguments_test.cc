// The argument rules of the encoding family (acfg/encode.h): the nulls the release
// operations ignore, and what acfg_tlv_add() does with a null array or value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "acfg/encode.h"
#include "platform/cli_tlv.h"
#include "support/diag_capture.h"

namespace {

std::string hex(uint32_t status) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", status);
  return text;
}

TEST(EncodeArguments, NullsToTheReleaseOperationsAndToTheRecordAdder) {
  acfg_service_info_cleanup(nullptr);  // each ignored, as free() ignores null
  acfg_element_info_cleanup(nullptr);
  acfg_elem_dependency_cleanup(nullptr);
  uint32_t array[4] = {0, 0, 0, 0};
  struct Case {
    const char *call;
    void *array;
    uint32_t length;
    const void *value;
    uint32_t status;
  };
  const Case cases[] = {
      {"null array", nullptr, 1, "x", TLV32_E_ARG},
      {"null value with a length", array, 1, nullptr, TLV32_E_ARG},
      {"null value without one", array, 0, nullptr, TLV32_OK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.call);
    const acfg_test::DiagCapture diag;
    EXPECT_EQ(acfg_tlv_add(c.array, sizeof array - 4, ACFG_TLV_TEXT, c.length, c.value), c.status);
    EXPECT_EQ(diag.err(), c.status != TLV32_OK ? hex(c.status) : "");  // a refusal is printed
  }
  EXPECT_EQ(array[0], 8u);  // only the empty record went in
}

}  // namespace
