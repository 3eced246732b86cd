/** @file
 * Version of libacfg: the macros give the version of these headers, acfg_version_get()
 * that of the library a program runs with.
 *
 * A release raises ACFG_VERSION_MINOR when it adds names or grows a record at its end,
 * ACFG_VERSION_PATCH when it only mends, and ACFG_VERSION_MAJOR (the library's SONAME)
 * when it changes or removes anything a program built against an earlier release relies
 * on (docs/PACKAGING.md, "ABI policy"). A program built against release M.N runs with
 * any library M.N' where N' >= N. */
#ifndef ACFG_VERSION_H
#define ACFG_VERSION_H

#include <stdint.h>

#include "acfg/export.h"

#define ACFG_VERSION_MAJOR 1 /**< the SONAME's number: changes break programs */
#define ACFG_VERSION_MINOR 1 /**< rises with a release that adds names */
#define ACFG_VERSION_PATCH 0 /**< rises with a release that only mends */

/** major.minor.patch as one number, 0x00MMNNPP, comparable with < and >=. */
#define ACFG_VERSION_NUMBER(major, minor, patch) \
  ((uint32_t)(((major) << 16) | ((minor) << 8) | (patch)))
/** The version of these headers as one number. */
#define ACFG_VERSION ACFG_VERSION_NUMBER(ACFG_VERSION_MAJOR, ACFG_VERSION_MINOR, ACFG_VERSION_PATCH)

#define ACFG_VERSION_TEXT_(x) #x
#define ACFG_VERSION_TEXT(x) ACFG_VERSION_TEXT_(x)
/** The version of these headers as text, "1.1.0". */
#define ACFG_VERSION_STRING             \
  ACFG_VERSION_TEXT(ACFG_VERSION_MAJOR) \
  "." ACFG_VERSION_TEXT(ACFG_VERSION_MINOR) "." ACFG_VERSION_TEXT(ACFG_VERSION_PATCH)

/** True when these headers are of release major.minor.patch or a later one. */
#define ACFG_VERSION_AT_LEAST(major, minor, patch) \
  (ACFG_VERSION >= ACFG_VERSION_NUMBER(major, minor, patch))

ACFG_BEGIN_DECLS

/** ACFG_VERSION of the library the program runs with, which may be later than the headers
 * it was built with. */
ACFG_EXPORT uint32_t acfg_version_get(void);

/** ACFG_VERSION_STRING of the library the program runs with; a static text. */
ACFG_EXPORT const char *acfg_version_str_get(void);

ACFG_END_DECLS

#endif
