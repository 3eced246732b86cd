// Texts and names of status codes, generated from the one status table.
#include "acfg/status.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr bool in_errno_family(uint32_t status) {
  // The upper 20 bits name the family; the low 12 carry the error number.
  return (status & 0xFFFFF000u) == ACFG_E_ERRNO_BASE;
}

int error_number(uint32_t status) {
  return static_cast<int>(status & 0xFFFu);
}

}  // namespace

uint32_t acfg_status_from_errno(int e) {
  // Only 1 to 4095 fit the code's 12 bits; masking any other number would name another
  // error, or 0, which reads as "Success".
  if (e <= 0 || e > 0xFFF) return ACFG_E_ERRNO_UNKNOWN;
  return static_cast<uint32_t>(e) | ACFG_E_ERRNO_BASE;
}

const char *acfg_status_str(uint32_t status) {
  switch (status) {
#define ACFG_STATUS_TEXT_CASE(name, code, text) \
  case code:                                    \
    return text;
    ACFG_STATUS_MAP(ACFG_STATUS_TEXT_CASE)
#undef ACFG_STATUS_TEXT_CASE
  }
  if (status == ACFG_E_ERRNO_UNKNOWN)
    return "an outside service failed without a usable error number";
  if (in_errno_family(status)) {
    // strerrordesc_np, unlike strerror, reads no locale and shares no buffer.
    const char *system_text = strerrordesc_np(error_number(status));
    thread_local char text[128];
    std::snprintf(text, sizeof text, "error number %d of an outside service (%s)",
                  error_number(status), system_text != nullptr ? system_text : "unknown error");
    return text;
  }
  return "unknown status";
}

const char *acfg_status_name(uint32_t status) {
  switch (status) {
#define ACFG_STATUS_NAME_CASE(name, code, text) \
  case code:                                    \
    return #name;
    ACFG_STATUS_MAP(ACFG_STATUS_NAME_CASE)
#undef ACFG_STATUS_NAME_CASE
  }
  if (status == ACFG_E_ERRNO_UNKNOWN) return "ACFG_E_ERRNO_UNKNOWN";
  if (in_errno_family(status)) {
    const char *system_name = strerrorname_np(error_number(status));
    return system_name != nullptr ? system_name : "ACFG_E_ERRNO_BASE";
  }
  return "unknown";
}
