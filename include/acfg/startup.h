/* Startup configuration utilities: capture, joining, locations, satellite split. */
#ifndef ACFG_STARTUP_H
#define ACFG_STARTUP_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

/* One node of a list of configuration file names (264 bytes on 32-bit builds). */
typedef struct acfg_cfg_file_node {
  uint8_t valid; /* non-zero: the node names a file; zero: skip it */
  char path[256]; /* NUL-terminated, at most 255 characters */
  struct acfg_cfg_file_node *next;
} acfg_cfg_file_node;

ACFG_STATIC_ASSERT(offsetof(acfg_cfg_file_node, path) == 1, "path follows the flag byte");
#if UINTPTR_MAX == 0xFFFFFFFFu
ACFG_STATIC_ASSERT(sizeof(acfg_cfg_file_node) == 264, "file node is 264 bytes");
#endif

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
