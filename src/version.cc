// The library's own version, for programs that may run with a later one than they were
// built against.
#include "acfg/version.h"

uint32_t acfg_version_get(void) {
  return ACFG_VERSION;
}

const char *acfg_version_str_get(void) {
  return ACFG_VERSION_STRING;
}
