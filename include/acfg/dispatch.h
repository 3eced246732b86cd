/* Generators in other libraries, and the exported show tables. */
#ifndef ACFG_DISPATCH_H
#define ACFG_DISPATCH_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

/* ---- Show tables ----------------------------------------------------------------------
 *
 * Two constant tables for the programs that present the configuration by feature: for
 * each feature number, the configuration elements that make up the feature and the
 * services (by SAP) that must be asked for it. The library itself never reads them. Both
 * are arrays of host-order 32-bit words; each row's first word is its feature number,
 * equal to its index. */

#define ACFG_SHOW_FEATURE_ROWS 22
#define ACFG_SHOW_FEATURE_ELEMS 16
#define ACFG_SHOW_SAP_ROWS 21
#define ACFG_SHOW_SAP_SLOTS 10

/* One element of a feature, in the numbering of the element tree; (0, 0) marks an empty
 * slot. */
typedef struct acfg_show_elem_ref {
  uint32_t uuid;
  uint32_t elem_id;
} acfg_show_elem_ref;

/* One row of show_feature_table (132 bytes). */
typedef struct acfg_show_feature_entry {
  int32_t feature;
  acfg_show_elem_ref elems[ACFG_SHOW_FEATURE_ELEMS];
} acfg_show_feature_entry;

/* One row of show_sap_table (48 bytes): the SAPs to ask, empty slots 0, and a flag (0 or
 * 1) whose meaning belongs to the programs that read the table. */
typedef struct acfg_show_sap_entry {
  int32_t feature;
  uint32_t saps[ACFG_SHOW_SAP_SLOTS];
  uint32_t flag;
} acfg_show_sap_entry;

ACFG_STATIC_ASSERT(sizeof(acfg_show_elem_ref) == 8, "element reference is 8 bytes");
ACFG_STATIC_ASSERT(sizeof(acfg_show_feature_entry) == 132, "feature row is 132 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_show_feature_entry, elems) == 4, "elements at 4");
ACFG_STATIC_ASSERT(sizeof(acfg_show_sap_entry) == 48, "SAP row is 48 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_show_sap_entry, saps) == 4, "SAPs at 4");
ACFG_STATIC_ASSERT(offsetof(acfg_show_sap_entry, flag) == 44, "flag at 44");

ACFG_BEGIN_DECLS

/* Features 0 to 21 and their elements. */
ACFG_EXPORT extern const acfg_show_feature_entry show_feature_table[ACFG_SHOW_FEATURE_ROWS];

/* Features 0 to 20 and their SAPs; feature 21 has elements but no SAP row. */
ACFG_EXPORT extern const acfg_show_sap_entry show_sap_table[ACFG_SHOW_SAP_ROWS];

ACFG_END_DECLS

#endif
