/* Element tree: the records of one generation answer, and the operations that build them.
 *
 * A generator makes a tree with acfg_hdl_init(), adds elements named by (uuid, elem_id),
 * fills them with text lines, keyed sections, per-interface text and rendered command
 * trees, and hands the tree to acfg_respond(), which sends and releases it. Everything
 * hanging off the tree belongs to the tree. A uuid of 0 given to an operation means the
 * tree's default uuid. */
#ifndef ACFG_ELEM_H
#define ACFG_ELEM_H

#include <glib.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

/* What an element's id_table holds. All its entries are of one kind: text entries
 * (interface index -> GString) or message entries (interface index -> command message
 * behind 44 bytes of header room). The encoder and the release pass go by this field. */
typedef enum acfg_id_kind {
  ACFG_ID_EMPTY = 0,
  ACFG_ID_TEXT = 1,
  ACFG_ID_MSG = 2
} acfg_id_kind;

typedef struct acfg_elem_dependency {
  uint32_t dep_uuid;    /* component of the element depended upon; 223 for an interface */
  uint32_t dep_elem_id; /* element depended upon within that component */
  uint32_t conditional; /* 1 for a conditional dependency, else 0 */
  struct acfg_elem_dependency *next;
} acfg_elem_dependency;

typedef struct acfg_elem_info {
  uint32_t uuid;
  uint32_t elem_id;
  uint32_t is_tlv;   /* 1 when the requester is to render the per-interface entries */
  uint32_t elem_arg; /* the generator's value, sent unchanged */
  uint32_t flags;    /* property bits; 0x4 per-interface content, 0x8 conditional dependency */
  GString *text;            /* the element's own lines */
  GHashTable *id_table;     /* per-interface sections, keyed by a heap uint32_t index */
  GHashTable *key_table;    /* key line -> acfg_key_info */
  GHashTable *keystr_table; /* key line -> GString of text gathered under it */
  void *rxh;                /* saved copy of the last rendered command message, or null */
  acfg_elem_dependency *deps;
  struct acfg_elem_info *next;
  acfg_id_kind id_kind;     /* kind of every entry of id_table */
} acfg_elem_info;

typedef struct acfg_service_info {
  uint32_t status; /* response status, the first word of the response body */
  uint32_t uuid;   /* default uuid */
  acfg_elem_info *elems;
} acfg_service_info;

/* Value of a key_table entry. */
typedef struct acfg_key_info {
  uint32_t id;    /* VLAN number of VLAN and VLAN-configuration keys, else 0 */
  GString *lines; /* text registered with the key */
} acfg_key_info;

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
