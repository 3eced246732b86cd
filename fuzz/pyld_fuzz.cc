// The payload TLV codec's reader on arbitrary bytes: a full walk, a count, a typed search.
#include <cstdint>

#include "acfg/pyld.h"

namespace {

// Release is reached even when attaching fails; only a failed init returns without it.
void walk(const uint8_t *data, uint32_t size) {
  acfg_pyld_buf buf;
  if (acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_READ) != 0) return;
  if (acfg_pyld_tlv_attach_payload(&buf, data, size) == 0) {
    uint32_t count = 0;
    acfg_pyld_tlv_get_num_tlvs(&buf, &count);
    uint16_t type = 0, length = 0;
    const void *value = nullptr;
    volatile uint8_t sink = 0;
    while (acfg_pyld_tlv_get_next(&buf, &type, &length, &value) == 0) {
      // Reading the last byte of each value exposes a length that runs past the input.
      if (length != 0) sink = sink ^ static_cast<const uint8_t *>(value)[length - 1];
    }
    // Counts again with the cursor at the end, after the first count was taken before the walk.
    acfg_pyld_tlv_get_num_tlvs(&buf, &count);
    acfg_pyld_tlv_get_next_of_type(&buf, 13, &length, &value);
  }
  acfg_pyld_tlv_release(&buf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  walk(data, static_cast<uint32_t>(size));
  return 0;
}
