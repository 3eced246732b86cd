// Names of status codes, generated from the one status table.
#include "acfg/status.h"

#include <cstdio>

uint32_t acfg_status_from_errno(int e) {
  return (static_cast<uint32_t>(e) & 0xFFFu) | ACFG_E_ERRNO_BASE;
}

const char *acfg_status_str(uint32_t status) {
  switch (status) {
#define ACFG_STATUS_CASE(name, code, text) \
  case code:                               \
    return text;
    ACFG_STATUS_MAP(ACFG_STATUS_CASE)
#undef ACFG_STATUS_CASE
  }
  if ((status & 0xFFFFF000u) == ACFG_E_ERRNO_BASE) {
    // One static buffer, like the library's other text getters: one request at a time.
    static char text[64];
    std::snprintf(text, sizeof text, "error number %u of an outside service", status & 0xFFFu);
    return text;
  }
  return "unknown status";
}
