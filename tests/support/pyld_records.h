// Payloads of the payload TLV codec in tests: records as plain values, and the payload the
// codec builds from them.
#ifndef ACFG_TESTS_SUPPORT_PYLD_RECORDS_H
#define ACFG_TESTS_SUPPORT_PYLD_RECORDS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "acfg/pyld.h"

namespace acfg_test {

// One record: its type and its value bytes.
struct PyldRec {
  uint16_t type;
  std::vector<unsigned char> value;
  bool operator==(const PyldRec &) const = default;
};

inline PyldRec pyld_rec(uint16_t type, const std::string &value) {
  return {type, std::vector<unsigned char>(value.begin(), value.end())};
}

inline void PrintTo(const PyldRec &r, std::ostream *os) {
  *os << "{" << r.type << ", " << r.value.size() << " bytes}";
}

// The payload the codec builds from recs, copied out of its handle; every step of the
// codec is expected to succeed.
inline std::vector<unsigned char> pyld_build(const std::vector<PyldRec> &recs) {
  acfg_pyld_buf buf;
  EXPECT_EQ(acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_BUILD), 0u);
  for (const PyldRec &r : recs) {
    EXPECT_EQ(
        acfg_pyld_tlv_add(&buf, r.type, static_cast<uint16_t>(r.value.size()), r.value.data()), 0u);
  }
  const void *data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(acfg_pyld_tlv_get_payload(&buf, &data, &size), 0u);
  const auto *bytes = static_cast<const unsigned char *>(data);
  std::vector<unsigned char> out(bytes, bytes + size);
  EXPECT_EQ(acfg_pyld_tlv_release(&buf), 0u);
  return out;
}

}  // namespace acfg_test

#endif
