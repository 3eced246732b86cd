// The response body decoder on arbitrary bytes; every decoded text and message is read
// to its end, so that a length that lies shows up as an out-of-bounds read.
#include <cstdint>
#include <cstring>

#include "acfg/receive.h"

namespace {

volatile uint8_t g_sink;

void touch(const void *data, uint32_t size) {
  if (data != nullptr && size != 0) g_sink = g_sink ^ static_cast<const uint8_t *>(data)[size - 1];
}

void touch_text(const char *text, uint32_t length) {
  if (text != nullptr) g_sink = g_sink ^ static_cast<uint8_t>(text[length]);  // its NUL
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  acfg_rsp_decoded *decoded = nullptr;
  uint32_t fault = 0;
  if (acfg_rsp_body_decode(data, static_cast<uint32_t>(size), &decoded, &fault) != 0) return 0;
  for (uint32_t e = 0; e < decoded->elem_count; ++e) {
    const acfg_rsp_elem &elem = decoded->elems[e];
    touch_text(elem.text, elem.text_len);
    touch(elem.saved_msg, elem.saved_msg_len);
    for (uint32_t i = 0; i < elem.dep_count; ++i) g_sink = g_sink ^ elem.deps[i].conditional;
    for (uint32_t i = 0; i < elem.intf_count; ++i) touch(elem.intfs[i].data, elem.intfs[i].size);
    for (uint32_t i = 0; i < elem.keystr_count; ++i) {
      touch_text(elem.keystrs[i].key, elem.keystrs[i].key_len);
      touch_text(elem.keystrs[i].text, elem.keystrs[i].text_len);
    }
    for (uint32_t i = 0; i < elem.key_count; ++i) {
      touch_text(elem.keys[i].key, elem.keys[i].key_len);
      touch_text(elem.keys[i].lines, elem.keys[i].lines_len);
    }
  }
  acfg_rsp_decoded_cleanup(decoded);
  return 0;
}
