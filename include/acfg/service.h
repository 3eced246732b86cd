/* Service entry: start-up, dispatch of generation requests, the static generator table. */
#ifndef ACFG_SERVICE_H
#define ACFG_SERVICE_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

/* One row of the static generator table (268 bytes): a service whose generator lives in
 * another shared library. */
typedef struct acfg_cfg_cb_entry {
  uint32_t comp_id;
  uint32_t sap;        /* key of acfg_cfg_cb_table_search_by_sap() */
  char func_name[128]; /* generator function */
  char lib_name[128];  /* library that holds it */
  uint32_t flags;      /* 0x4: no own generator for cfg_type 1; 0x2 without 0x1: none for type 2 */
} acfg_cfg_cb_entry;

ACFG_STATIC_ASSERT(sizeof(acfg_cfg_cb_entry) == 268, "generator table row is 268 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_cfg_cb_entry, func_name) == 8, "func_name at 8");
ACFG_STATIC_ASSERT(offsetof(acfg_cfg_cb_entry, lib_name) == 136, "lib_name at 136");
ACFG_STATIC_ASSERT(offsetof(acfg_cfg_cb_entry, flags) == 264, "flags at 264");

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
