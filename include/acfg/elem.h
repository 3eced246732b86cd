/** @file
 * Element tree: the records of one generation answer, and the operations that build them.
 *
 * A generator makes a tree with acfg_hdl_init(), adds elements named by (uuid, elem_id),
 * fills them with text lines, keyed sections, per-interface text and rendered command
 * trees, and hands the tree to acfg_respond(), which sends and releases it. Everything
 * hanging off the tree belongs to the tree; arguments stay the caller's, and the tree
 * keeps copies. A uuid of 0 given to an operation means the tree's default uuid (only
 * acfg_elem_info_search() takes it literally). Operations return a status of
 * acfg/status.h; a null handle or a null text where text is required gets
 * ACFG_E_INVALID, and a failed operation leaves the tree as it was.
 *
 * Arguments: beside the null handle and text above, a null out of acfg_elem_info_search()
 * and a null info (or info->lines) of acfg_elem_key_add_indent() get ACFG_E_INVALID. The
 * text of a VDC or interface key is not required: null gives the key empty lines.
 * acfg_hdl_init() and acfg_srv_default_uuid_set() ignore a null argument. */
#ifndef ACFG_ELEM_H
#define ACFG_ELEM_H

#include <glib.h>
#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

/** What an element's id_table holds. All its entries are of one kind: text entries
 * (interface index -> GString) or message entries (interface index -> command message
 * behind 44 bytes of header room). The encoder and the release pass go by this field;
 * is_tlv is only the word that the element's header record carries, except on an
 * element whose entries a generator put in itself, leaving this field ACFG_ID_EMPTY: its
 * entries are read as message entries when is_tlv is not 0. An empty table is
 * ACFG_ID_EMPTY; the first entry fixes the kind, and an operation that would add an entry
 * of the other kind is refused with ACFG_E_KIND. */
typedef enum acfg_id_kind { ACFG_ID_EMPTY = 0, ACFG_ID_TEXT = 1, ACFG_ID_MSG = 2 } acfg_id_kind;

/** One dependency of an element on another, by (uuid, elem_id); the target need not
 * exist. */
typedef struct acfg_elem_dependency {
  uint32_t dep_uuid;    /**< component of the element depended upon; 223 for an interface */
  uint32_t dep_elem_id; /**< element depended upon within that component */
  uint32_t conditional; /**< 1 for a conditional dependency, else 0 */
  struct acfg_elem_dependency *next; /**< next dependency of the same element, or null */
} acfg_elem_dependency;

/** One element of a tree under the full contract (an owned tree's elements are no such
 * records: see acfg_owned_hdl_init()). Everything it points to is its own and is released
 * with it; all records below come from malloc/calloc/strdup (release with free) unless
 * said otherwise, and every GString is released with g_string_free(s, TRUE). The tables
 * are created without destroy functions, so the release pass frees keys and values
 * itself:
 *
 *   id_table, text entries (id_kind ACFG_ID_TEXT):
 *     key   malloc'd uint32_t holding the interface index (g_int_hash, g_int_equal)
 *     value GString, created with room for 128 bytes, the text added for the interface
 *   id_table, message entries (id_kind ACFG_ID_MSG): described with the rendering
 *     operations that add them; same key.
 *   key_table:
 *     key   strdup'd key line, NUL-terminated, kept byte for byte (a trailing newline
 *           belongs to the key)
 *     value malloc'd acfg_key_info whose lines is a GString of its own
 *   keystr_table:
 *     key   strdup'd key line, as for key_table
 *     value GString, created with room for 128 bytes, all text added under the key
 *
 * text is a GString created with room for 128 bytes. deps is a list of calloc'd
 * acfg_elem_dependency records. */
typedef struct acfg_elem_info {
  uint32_t uuid;        /**< component that owns the element */
  uint32_t elem_id;     /**< element number within the component */
  uint32_t is_tlv;      /**< 1 when the requester is to render the per-interface entries */
  uint32_t elem_arg;    /**< the generator's value, sent unchanged */
  uint32_t flags;       /**< property bits; 0x4 per-interface content, 0x8 conditional dependency */
  GString *text;        /**< the element's own lines */
  GHashTable *id_table; /**< per-interface sections, keyed by a heap uint32_t index */
  GHashTable *key_table;       /**< key line -> acfg_key_info */
  GHashTable *keystr_table;    /**< key line -> GString of text gathered under it */
  void *rxh;                   /**< saved copy of the last rendered command message, or null */
  acfg_elem_dependency *deps;  /**< the element's dependencies, newest first */
  struct acfg_elem_info *next; /**< next element of the tree, or null */
  acfg_id_kind id_kind;        /**< kind of every entry of id_table */
  /** id_table, key_table and keystr_table as acfg_elem_info_create() made them: only these
   * go back to the reuse cache (acfg/reuse.h), never a table put in their place. */
  GHashTable *made_tables[3];
} acfg_elem_info;

/** The handle of one element tree: made by acfg_hdl_init(), released by acfg_respond()
 * or acfg_service_info_cleanup(). */
typedef struct acfg_service_info {
  uint32_t status;       /**< response status, the first word of the response body */
  uint32_t uuid;         /**< default uuid */
  acfg_elem_info *elems; /**< the elements, newest first; null for an empty tree */
  /** The library's index of elems by (uuid, elem_id), so that finding an element does not
   * walk the list; null until the first element is added, freed with the tree. */
  struct acfg_elem_index *index;
  /** The library's storage of an owned tree (acfg_owned_hdl_init()); null in a tree under
   * the full contract of the records above. */
  struct acfg_owned_tree *owned;
} acfg_service_info;

/** The layouts that programs built against these headers rely on, as ACFG_ABI_(32-bit
 * value, 64-bit value): offsets never change within a SONAME, and these two records grow
 * only at their end (docs/PACKAGING.md). */
#if UINTPTR_MAX == 0xFFFFFFFFu
#define ACFG_ABI_(ilp32, lp64) (ilp32)
#else
#define ACFG_ABI_(ilp32, lp64) (lp64)
#endif
ACFG_STATIC_ASSERT(sizeof(acfg_elem_info) == ACFG_ABI_(64, 112),
                   "element record is 64 (112) bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, uuid) == 0, "uuid at 0");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, elem_id) == 4, "elem_id at 4");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, is_tlv) == 8, "is_tlv at 8");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, elem_arg) == 12, "elem_arg at 12");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, flags) == 16, "flags at 16");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, text) == ACFG_ABI_(20, 24), "text at 20 (24)");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, id_table) == ACFG_ABI_(24, 32), "id_table at 24 (32)");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, key_table) == ACFG_ABI_(28, 40),
                   "key_table at 28 (40)");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, keystr_table) == ACFG_ABI_(32, 48),
                   "keystr_table at 32 (48)");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, rxh) == ACFG_ABI_(36, 56), "rxh at 36 (56)");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, deps) == ACFG_ABI_(40, 64), "deps at 40 (64)");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, next) == ACFG_ABI_(44, 72), "next at 44 (72)");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, id_kind) == ACFG_ABI_(48, 80), "id_kind at 48 (80)");
ACFG_STATIC_ASSERT(offsetof(acfg_elem_info, made_tables) == ACFG_ABI_(52, 88),
                   "made_tables at 52 (88)");
ACFG_STATIC_ASSERT(sizeof(acfg_service_info) == ACFG_ABI_(20, 32), "tree record is 20 (32) bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_service_info, status) == 0, "status at 0");
ACFG_STATIC_ASSERT(offsetof(acfg_service_info, uuid) == 4, "uuid at 4");
ACFG_STATIC_ASSERT(offsetof(acfg_service_info, elems) == 8, "elems at 8");
ACFG_STATIC_ASSERT(offsetof(acfg_service_info, index) == ACFG_ABI_(12, 16), "index at 12 (16)");
ACFG_STATIC_ASSERT(offsetof(acfg_service_info, owned) == ACFG_ABI_(16, 24), "owned at 16 (24)");
#undef ACFG_ABI_

/** Value of a key_table entry. As a table value it is malloc'd and its lines is a GString
 * of its own; a caller handing one to acfg_elem_key_add_indent() keeps its record, which
 * is only read. */
typedef struct acfg_key_info {
  uint32_t id;    /**< VLAN number of VLAN and VLAN-configuration keys, else 0 */
  GString *lines; /**< text registered with the key */
} acfg_key_info;

/** Component of the elements that interface dependencies name. */
#define ACFG_INTF_DEP_UUID 223u

/** @{ */
/** Property bits that the library itself sets in an element's flags. */
#define ACFG_ELEM_FLAG_PER_INTF 0x4u /**< per-interface content was added */
#define ACFG_ELEM_FLAG_COND_DEP 0x8u /**< a conditional dependency was added */
/** @} */

ACFG_BEGIN_DECLS

/* ---- Tree and elements ------------------------------------------------------------- */

/** *out receives a new, zeroed tree (status 0, default uuid 0, no elements), or null when
 * it cannot be allocated. The tree is released by acfg_service_info_cleanup() (done by
 * acfg_respond()). A null out is ignored. */
ACFG_EXPORT void acfg_hdl_init(acfg_service_info **out);

/** *out receives a new, empty owned tree, or null when it cannot be allocated.
 *
 * An owned tree is for a generator that touches its tree only through the library's
 * operations. The library keeps its elements, texts and keyed sections in storage of its
 * own, already encoded, so that sizing the tree reads one word, encoding it copies its
 * records in a few long stretches and releasing it frees its blocks, where a full tree
 * is walked record by record and table by table. Every operation of this
 * header, acfg/snmp.h and acfg/render.h takes an owned tree as it takes any other, with
 * the same arguments and statuses; acfg/encode.h's passes, acfg_respond() and
 * acfg_service_info_cleanup() size, encode, send and release it, and its answer carries
 * the same records in the same format. What differs:
 *   - an element's per-interface entries, key strings and keys are sent in the order in
 *     which each was first added (a full tree sends them in its hash tables' order);
 *   - an operation that needs memory that cannot be had returns ACFG_E_NOMEM, also where
 *     a full tree's GLib string would end the process, and so does one that would take
 *     the size pass's bound past 32 bits;
 *   - the tree's elements are not for reading or writing: the handle's status and uuid
 *     are as in any tree, but its elems list stays empty, and the element that
 *     acfg_elem_info_search() finds names the element for the library's operations and
 *     passes only, its fields holding other things. Elements made by
 *     acfg_elem_info_create(), and dependency records, belong to full trees only.
 * A null out is ignored. */
ACFG_EXPORT void acfg_owned_hdl_init(acfg_service_info **out);

/** Sets the tree's default uuid. A null hdl is ignored. */
ACFG_EXPORT void acfg_srv_default_uuid_set(acfg_service_info *hdl, uint32_t uuid);

/** A new element (uuid, elem_id) with the generator's elem_arg, linked in front of next:
 * flags, is_tlv, rxh and deps 0, id_kind ACFG_ID_EMPTY, empty tables, an empty text with
 * room for 128 bytes. Null when the element cannot be allocated. It joins no tree; the
 * caller links it in. */
ACFG_EXPORT acfg_elem_info *acfg_elem_info_create(uint32_t uuid, uint32_t elem_id,
                                                  uint32_t elem_arg, acfg_elem_info *next);

/** Finds element (uuid, elem_id), the first of the list from its head with that pair (the
 * tree's index spares the walk): 0 and *out set to it; ACFG_E_NOT_FOUND when there is
 * none, *out untouched. uuid is taken as given (0 is not the default here).
 * ACFG_E_INVALID for a null hdl or out. */
ACFG_EXPORT uint32_t acfg_elem_info_search(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                           acfg_elem_info **out);

/** Adds element (uuid, elem_id) at the head of the list; when the tree's default uuid is
 * still 0 it becomes uuid. 0; ACFG_E_EXISTS when the element is there already,
 * ACFG_E_NOMEM when it cannot be allocated, ACFG_E_INVALID for a null hdl; the tree is
 * unchanged on every failure. */
ACFG_EXPORT uint32_t acfg_elem_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                   uint32_t elem_arg);

/** ORs bits into the flags of element (default uuid, elem_id); bits are never cleared.
 * 0; ACFG_E_NOT_FOUND when there is no such element, ACFG_E_INVALID for a null hdl. */
ACFG_EXPORT uint32_t acfg_elem_property_set(acfg_service_info *hdl, uint32_t elem_id,
                                            uint32_t bits);

/* ---- Dependencies ------------------------------------------------------------------- */

/** A new dependency record linked in front of next, or null when it cannot be allocated. */
ACFG_EXPORT acfg_elem_dependency *acfg_elem_dependency_create(uint32_t dep_uuid,
                                                              uint32_t dep_elem_id,
                                                              uint32_t conditional,
                                                              acfg_elem_dependency *next);

/** Records that element (uuid, elem_id) (uuid 0: the default) depends on (dep_uuid,
 * dep_elem_id), at the head of its deps; the target is not checked. A conditional of 1
 * also sets ACFG_ELEM_FLAG_COND_DEP. Repeating a dependency adds another record.
 * 0; ACFG_E_NOT_FOUND (traced) when the owning element is missing, ACFG_E_NOMEM when the
 * record cannot be allocated, ACFG_E_INVALID for a null hdl; nothing changes then. */
ACFG_EXPORT uint32_t acfg_elem_dependency_add_internal(acfg_service_info *hdl, uint32_t uuid,
                                                       uint32_t elem_id, uint32_t dep_uuid,
                                                       uint32_t dep_elem_id, uint32_t conditional);

/** An unconditional dependency of element (default uuid, elem_id). */
ACFG_EXPORT uint32_t acfg_elem_dependency_add(acfg_service_info *hdl, uint32_t elem_id,
                                              uint32_t dep_uuid, uint32_t dep_elem_id);

/** An unconditional dependency of element (uuid, elem_id), uuid 0 meaning the default. */
ACFG_EXPORT uint32_t acfg_external_elem_dependency_add(acfg_service_info *hdl, uint32_t uuid,
                                                       uint32_t elem_id, uint32_t dep_uuid,
                                                       uint32_t dep_elem_id);

/** A dependency of element (default uuid, elem_id) on interface element dep_elem_id
 * (component ACFG_INTF_DEP_UUID). */
ACFG_EXPORT uint32_t acfg_elem_intf_dependency_add(acfg_service_info *hdl, uint32_t elem_id,
                                                   uint32_t dep_elem_id);

/** A conditional dependency of element (default uuid, elem_id). */
ACFG_EXPORT uint32_t acfg_elem_conditional_dependency_add(acfg_service_info *hdl, uint32_t elem_id,
                                                          uint32_t dep_uuid, uint32_t dep_elem_id);

/* ---- Text lines --------------------------------------------------------------------- */

/** Indentation: a level stands for two blanks. Levels above ACFG_INDENT_MAX are taken as
 * ACFG_INDENT_MAX (254 blanks) by every operation that indents; the text itself is
 * always added in full. */
#define ACFG_INDENT_MAX 127u

/** Appends indent levels of blanks and then str, unchanged (no line end is added), to the
 * text of element (uuid, elem_id), uuid 0 meaning the default. The blanks are added also
 * for an empty str. 0; ACFG_E_NOT_FOUND (traced) when the element is missing,
 * ACFG_E_INVALID for a null hdl or str; the text is unchanged on failure. */
ACFG_EXPORT uint32_t acfg_elem_str_add_indent_internal(acfg_service_info *hdl, uint32_t uuid,
                                                       uint32_t elem_id, const char *str,
                                                       uint32_t indent);

/** As acfg_elem_str_add_indent_internal() on element (default uuid, elem_id). */
ACFG_EXPORT uint32_t acfg_elem_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                              const char *str, uint32_t indent);

/** As acfg_elem_str_add_indent_internal() on element (uuid, elem_id). */
ACFG_EXPORT uint32_t acfg_external_elem_str_add_indent(acfg_service_info *hdl, uint32_t uuid,
                                                       uint32_t elem_id, const char *str,
                                                       uint32_t indent);

/** As acfg_elem_str_add_indent() with no indentation. */
ACFG_EXPORT uint32_t acfg_elem_str_add(acfg_service_info *hdl, uint32_t elem_id, const char *str);

/** As acfg_external_elem_str_add_indent() with no indentation. */
ACFG_EXPORT uint32_t acfg_external_elem_str_add(acfg_service_info *hdl, uint32_t uuid,
                                                uint32_t elem_id, const char *str);

/** A rollback line: "!#" followed by str, the whole cut to 255 characters, added as
 * acfg_elem_str_add_indent() adds its str. Same results. */
ACFG_EXPORT uint32_t acfg_elem_rbk_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                  const char *str, uint32_t indent);

/** As acfg_elem_rbk_str_add_indent() with no indentation. */
ACFG_EXPORT uint32_t acfg_elem_rbk_str_add(acfg_service_info *hdl, uint32_t elem_id,
                                           const char *str);

/** strlen(s) + 1 rounded up to a multiple of 4: the room of s with its terminator in a
 * record of 32-bit words. 4 for the empty string; 0 for a null s, which takes no room. */
ACFG_EXPORT uint32_t acfg_get_padded_string_length(const char *s);

/* ---- Keys and key strings ---------------------------------------------------------- */

/* The caller keeps every argument; the tables store copies (layouts with acfg_elem_info).
 * Each successful call sets the element's is_tlv to 0, also when the key was there. */

/** Adds key to the key_table of element (default uuid, elem_id) with a copy of info (its
 * id and the text of its lines), unless the key is there already: then its first entry
 * stays and info is not read. Takes no indentation level. 0; ACFG_E_NOT_FOUND when the
 * element is missing, ACFG_E_NOMEM when the copy cannot be allocated (the table is then
 * unchanged), ACFG_E_INVALID for a null hdl, key, info or info->lines. */
ACFG_EXPORT uint32_t acfg_elem_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                              const char *key, const acfg_key_info *info);

/** Adds a plain key, id 0 and lines a copy of the key itself, to element (uuid, elem_id),
 * uuid 0 meaning the default; the default uuid is not changed. Results as
 * acfg_elem_key_add_indent(). */
ACFG_EXPORT uint32_t acfg_elem_key_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                       const char *key);

/** Appends level levels of blanks (also before an empty text) and text, unchanged, to the
 * text gathered under key in the keystr_table of element (default uuid, elem_id),
 * creating the entry when the key is new. 0; ACFG_E_NOT_FOUND when the element is
 * missing, ACFG_E_NOMEM when the key copy cannot be allocated, ACFG_E_INVALID for a null
 * hdl, key or text; nothing changes on failure. */
ACFG_EXPORT uint32_t acfg_elem_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                  const char *key, const char *text,
                                                  uint32_t level);

/* ---- Scoped sections ---------------------------------------------------------------- */

/* Each works on element (default uuid, elem_id) and opens its section with one fixed key
 * line: "vlan %d\n", "vlan configuration %d\n", "vdc %d\n", "interface %s\n" (the
 * name from ifindex_to_name) or "vrf " followed by the name, with no newline and no
 * length limit. No key line is ever cut. */

/** @{ */
/** The key family registers the key line in key_table, as acfg_elem_key_add_indent() does,
 * with the scope's acfg_key_info: id the VLAN number and empty lines for VLAN and VLAN
 * configuration keys; id 0 and lines a copy of text (null: empty) for VDC and interface
 * keys; id 0 and lines the key line for VRF keys. Despite the names they take no
 * indentation level. 0; ACFG_E_NOT_FOUND when the element is missing (checked before
 * the VLAN number); ACFG_E_RANGE (traced) for a VLAN number outside 1 to 4095;
 * ACFG_E_NOMEM when a copy cannot be allocated; ACFG_E_INVALID for a null hdl or VRF
 * name (a VRF name is checked, and its key line made, before the element is looked up). */
ACFG_EXPORT uint32_t acfg_elem_vlan_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                   int32_t vlan);
ACFG_EXPORT uint32_t acfg_elem_vlan_config_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                          int32_t vlan);
ACFG_EXPORT uint32_t acfg_elem_vdc_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                  int32_t vdc, const char *text);
ACFG_EXPORT uint32_t acfg_elem_ifindex_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                      uint32_t ifindex, const char *text);
ACFG_EXPORT uint32_t acfg_elem_vrf_key_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                  const char *vrf);
/** @} */

/** @{ */
/** The key-string family appends level levels of blanks and text under the key line, as
 * acfg_elem_key_str_add_indent() does, with its results; VLAN numbers are not checked.
 * ACFG_E_NOMEM also when the VRF key line cannot be allocated, ACFG_E_INVALID for a null
 * VRF name or text. */
ACFG_EXPORT uint32_t acfg_elem_vlan_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                       int32_t vlan, const char *text,
                                                       uint32_t level);
ACFG_EXPORT uint32_t acfg_elem_vlan_config_key_str_add_indent(acfg_service_info *hdl,
                                                              uint32_t elem_id, int32_t vlan,
                                                              const char *text, uint32_t level);
ACFG_EXPORT uint32_t acfg_elem_vdc_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                      int32_t vdc, const char *text,
                                                      uint32_t level);
ACFG_EXPORT uint32_t acfg_elem_ifindex_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                          uint32_t ifindex, const char *text,
                                                          uint32_t level);
ACFG_EXPORT uint32_t acfg_elem_vrf_key_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                      const char *vrf, const char *text,
                                                      uint32_t level);
/** @} */

/* ---- Per-interface text ------------------------------------------------------------- */

/** Appends level levels of blanks (none for an empty text) and text, unchanged, to the
 * text entry of ifindex in the id_table of element (default uuid, elem_id), creating the
 * entry when it is missing; sets ACFG_ELEM_FLAG_PER_INTF, is_tlv 0 and id_kind
 * ACFG_ID_TEXT. 0; ACFG_E_NOT_FOUND when the element is missing; ACFG_E_KIND (traced)
 * when its id_table holds command messages (id_kind ACFG_ID_MSG); ACFG_E_NOMEM when the
 * interface key cannot be allocated; ACFG_E_INVALID for a null hdl or text. Nothing
 * changes on failure. */
ACFG_EXPORT uint32_t acfg_elem_ifindex_str_add_indent(acfg_service_info *hdl, uint32_t elem_id,
                                                      uint32_t ifindex, const char *text,
                                                      uint32_t level);

/** As acfg_elem_ifindex_str_add_indent() with level 1. */
ACFG_EXPORT uint32_t acfg_elem_ifindex_str_add(acfg_service_info *hdl, uint32_t elem_id,
                                               uint32_t ifindex, const char *text);

ACFG_END_DECLS

#endif
