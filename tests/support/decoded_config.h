// A response body as the configuration it carries, written out as text for comparisons:
// each element's header, dependencies, text and saved message, then its per-interface
// entries, key strings and keys, one line each. With Entries::kSorted each element's
// entries are listed in sorted order, so that the bodies of a full and an owned tree,
// whose tables send their entries in different orders, compare equal when they carry the
// same configuration.
#ifndef ACFG_TESTS_SUPPORT_DECODED_CONFIG_H
#define ACFG_TESTS_SUPPORT_DECODED_CONFIG_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "acfg/receive.h"

namespace acfg_test {

enum class Entries { kAsSent, kSorted };

inline std::string config_of(const std::vector<uint8_t> &body, Entries order) {
  acfg_rsp_decoded *decoded = nullptr;
  uint32_t fault = 0;
  const uint32_t status =
      acfg_rsp_body_decode(body.data(), static_cast<uint32_t>(body.size()), &decoded, &fault);
  EXPECT_EQ(status, ACFG_OK) << "fault at " << fault;
  if (status != ACFG_OK) return "(undecodable)";
  auto text = [](const void *data, uint32_t size) {
    return std::string(static_cast<const char *>(data), size);
  };
  std::ostringstream out;
  out << "status " << decoded->status << "\n";
  for (uint32_t i = 0; i < decoded->elem_count; ++i) {
    const acfg_rsp_elem &e = decoded->elems[i];
    out << "elem " << e.uuid << " " << e.elem_id << " arg " << e.elem_arg << " flags " << e.flags
        << " is_tlv " << e.is_tlv << "\n";
    for (uint32_t d = 0; d < e.dep_count; ++d)
      out << "  dep " << e.deps[d].dep_uuid << " " << e.deps[d].dep_elem_id << " "
          << e.deps[d].conditional << "\n";
    out << "  text [" << text(e.text, e.text_len) << "]\n";
    if (e.saved_msg != nullptr) out << "  saved [" << text(e.saved_msg, e.saved_msg_len) << "]\n";
    std::vector<std::string> entries;
    for (uint32_t k = 0; k < e.intf_count; ++k)
      entries.push_back("  intf " + std::to_string(e.intfs[k].ifindex) + " kind " +
                        std::to_string(e.intfs[k].kind) + " [" +
                        text(e.intfs[k].data, e.intfs[k].size) + "]\n");
    for (uint32_t k = 0; k < e.keystr_count; ++k)
      entries.push_back("  keystr [" + text(e.keystrs[k].key, e.keystrs[k].key_len) + "] [" +
                        text(e.keystrs[k].text, e.keystrs[k].text_len) + "]\n");
    for (uint32_t k = 0; k < e.key_count; ++k)
      entries.push_back("  key [" + text(e.keys[k].key, e.keys[k].key_len) + "] id " +
                        std::to_string(e.keys[k].id) + " [" +
                        text(e.keys[k].lines, e.keys[k].lines_len) + "]\n");
    if (order == Entries::kSorted) std::sort(entries.begin(), entries.end());
    for (const std::string &line : entries) out << line;
  }
  acfg_rsp_decoded_cleanup(decoded);
  return out.str();
}

}  // namespace acfg_test

#endif
