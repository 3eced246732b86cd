/** @file
 * SNMP trap and group sections, as text or rendered from command handles.
 *
 * The whole text, given or rendered, becomes one key of the target element with id 0 and
 * a copy of the same text as its lines, so text added again is kept once. The target is
 * created when missing: the SNMP trap element is (ACFG_SNMP_TRAP_UUID,
 * ACFG_SNMP_TRAP_ELEM_ID) with elem_arg ACFG_SNMP_TRAP_ELEM_ARG; a group element is the
 * caller's (uuid, elem_id, elem_arg). The tree's default uuid is the same afterwards as
 * before, except that a default of 0 becomes the uuid of the element created.
 *
 * Arguments: a null tree or text gets ACFG_E_INVALID; a null slot, or one holding no handle,
 * ACFG_E_NO_HANDLE as in acfg/render.h. Nothing is created then. */
#ifndef ACFG_SNMP_H
#define ACFG_SNMP_H

#include <stdint.h>

#include "acfg/elem.h"
#include "acfg/export.h"
#include "acfg/render.h"
#include "acfg/status.h"

#define ACFG_SNMP_TRAP_UUID 26u    /**< component of the SNMP trap element */
#define ACFG_SNMP_TRAP_ELEM_ID 2u  /**< the SNMP trap element */
#define ACFG_SNMP_TRAP_ELEM_ARG 4u /**< elem_arg of the SNMP trap element */

ACFG_BEGIN_DECLS

/** Adds text as a key of the SNMP trap element. 0; ACFG_E_NOT_FOUND when the element could
 * not be created; the key operation's ACFG_E_NOMEM; ACFG_E_INVALID for a null hdl or text. */
ACFG_EXPORT uint32_t acfg_snmp_trap_config_str_add(acfg_service_info *hdl, const char *text);

/** Renders the handle in *slot (rendering option 0) into the SNMP trap element, keeping its
 * saved copy there, and adds the text as a key. A handle found in *slot is consumed and
 * replaced by a fresh one (null if none can be made); a null *slot gives ACFG_E_NO_HANDLE
 * (traced) and creates nothing. Otherwise the status is the key operation's, or, when
 * nothing was rendered, as acfg_elem_tlv_add_indent() reports it (render.h); no key is
 * added then. */
ACFG_EXPORT uint32_t acfg_snmp_trap_config_tlv_add(acfg_service_info *hdl, acfg_tlv_hdl **slot);

/** As acfg_snmp_trap_config_str_add() on element (uuid, elem_id), created with elem_arg. */
ACFG_EXPORT uint32_t acfg_elem_group_config_str_add(acfg_service_info *hdl, uint32_t uuid,
                                                    uint32_t elem_id, uint32_t elem_arg,
                                                    const char *text);

/** As acfg_snmp_trap_config_tlv_add() on element (uuid, elem_id), created with elem_arg. */
ACFG_EXPORT uint32_t acfg_elem_group_config_tlv_add(acfg_service_info *hdl, uint32_t uuid,
                                                    uint32_t elem_id, uint32_t elem_arg,
                                                    acfg_tlv_hdl **slot);

ACFG_END_DECLS

#endif
