/** @file
 * Command handles and the rendering of command trees into elements.
 *
 * A generator that describes configuration as parsed commands builds them in a command
 * handle: a record laid out as a command message received by the command-line library,
 * with a tx handle (a 60000-byte response block) attached. It adds commands to the tx
 * message with the command-line library (cli_tx_cmd_add(cli_rx_tx_get(hdl), depth, text)),
 * then hands the handle to one rendering operation, which stamps the tx message, keeps a
 * saved copy of it in the element and renders it into text, or keeps the message itself.
 *
 * Handles. The slot-taking operations take the address of the generator's handle
 * variable: a handle found there is always consumed, whatever the status, and replaced by
 * a fresh one (null if none can be made); a null slot gives ACFG_E_NO_HANDLE and stays
 * null. The _old operations take the handle itself and consume it as each one says.
 *
 * Copies kept in the tree. A saved copy (an element's rxh) and a message entry copy (the
 * value of a message entry of id_table, stored as the address of the message) are heap
 * blocks of ACFG_TLV_COPY_ROOM + L bytes, L being the message's length word: room, then the
 * L message bytes verbatim. A saved copy's room is zero and its length word sits at block
 * offset ACFG_TLV_COPY_LEN_OFFSET. Copies are never localised: a stamped message carries
 * ACFG_TLV_MAGIC and no address. The tree owns them; the release pass frees them.
 *
 * Nothing is rendered text when rendering fails: an operation that finds the rendering
 * refused (its saved copy not allocated, a tx message whose positions lie, a message the
 * renderer will not render) adds nothing and reports it, so text of an earlier rendering
 * is never added again.
 *
 * One rendering at a time. Rendering goes through process-wide state of the command-line
 * library, so a rendering operation entered while another thread renders does nothing and
 * returns ACFG_E_BUSY, with one line on the error stream: its tree is unchanged and a slot
 * keeps its handle. Rendering operations on one thread at a time never meet it.
 *
 * Arguments: a null tree gets ACFG_E_INVALID; a null handle, slot, slot content or message
 * ACFG_E_NO_HANDLE (traced); a tx message whose positions lie, or a message whose magic word is
 * wrong, ACFG_E_BAD_MESSAGE. The slot-taking operations look at the slot first, and a handle
 * they find is consumed and replaced whatever follows (a null tree then gives ACFG_E_INVALID);
 * the others look at the tree first. */
#ifndef ACFG_RENDER_H
#define ACFG_RENDER_H

#include <stdint.h>

#include "acfg/elem.h"
#include "acfg/export.h"
#include "acfg/status.h"

/** @{ */
/** Magic word of a command message being built or sent, and the same with its bytes
 * reversed; a message is valid when its magic word holds either. */
#define ACFG_TLV_MAGIC 0x1ABCDu
#define ACFG_TLV_MAGIC_SWAPPED 0xCDAB0100u
/** @} */

/** @{ */
/** Offsets in a command message: its length word and its magic word. */
#define ACFG_TLV_MSG_LEN_OFFSET 4u
#define ACFG_TLV_MSG_MAGIC_OFFSET 60u
/** @} */

/** @{ */
/** Room in front of the message in a saved copy or a message entry copy, and the offset of
 * a saved copy's length word from the start of its block. */
#define ACFG_TLV_COPY_ROOM 44u
#define ACFG_TLV_COPY_LEN_OFFSET (ACFG_TLV_COPY_ROOM + ACFG_TLV_MSG_LEN_OFFSET)
/** @} */

/** Size of the tx block of every handle. */
#define ACFG_TLV_TX_SIZE 60000u

/** A command handle: a receive header (44 bytes, 56 on 64-bit builds) and a 216-byte
 * message area (220 on 64-bit builds) holding the request-side message; 260 bytes in all
 * (276). Header word 0 holds the record's address + ACFG_TLV_MAGIC, word 36 (40) the
 * cli_queue of its creation, word 40 (48) its tx handle. */
typedef struct acfg_tlv_hdl acfg_tlv_hdl;

ACFG_BEGIN_DECLS

/* ---- Command handles ---------------------------------------------------------------- */

/** A new handle with an empty tx message, or null (traced) when the record or the tx block
 * cannot be allocated or cli_rsp_init refuses; nothing stays allocated then. The caller
 * owns it until a rendering operation consumes it or acfg_tlv_hdl_delete() releases it. */
ACFG_EXPORT acfg_tlv_hdl *acfg_tlv_hdl_init(void);

/** Releases a handle and its tx block. A null hdl is ignored. */
ACFG_EXPORT void acfg_tlv_hdl_delete(acfg_tlv_hdl *hdl);

/* ---- Command-tree rendering --------------------------------------------------------- */

/** Stamps the tx message of hdl, replaces the saved copy of element (service uuid, elem_id)
 * with a copy of it, and renders a localised copy with cli_show_run_opt_cr(copy, option)
 * into cli_out_str. The handle is not released. 0 after a rendering (also when the
 * renderer left cli_out_str null, traced); ACFG_E_NOT_FOUND (traced) when the element is
 * missing, nothing stamped; ACFG_E_BAD_MESSAGE when the tx positions do not describe a
 * message inside the tx block, nothing stamped or changed; ACFG_E_NOMEM when the saved copy
 * cannot be allocated: the previous one is released, nothing is rendered and cli_out_str
 * is unchanged; ACFG_E_NO_HANDLE for a null hdl; ACFG_E_INVALID for a null service. */
ACFG_EXPORT uint32_t acfg_process_tlv_handle(acfg_service_info *service, uint32_t elem_id,
                                             acfg_tlv_hdl *hdl, uint32_t option);

/* ---- Rendering into elements -------------------------------------------------------- */

/* The five operations below render the handle in *slot (acfg_process_tlv_handle) and add
 * the whole rendered text, without leading blanks, to element (service uuid, elem_id); the
 * handle is consumed and replaced (see the top of this header). The status is the add
 * step's, or, when nothing was rendered, acfg_process_tlv_handle's (ACFG_E_NOT_FOUND,
 * ACFG_E_NOMEM, ACFG_E_BAD_MESSAGE) or ACFG_E_BAD_MESSAGE when the renderer left
 * cli_out_str null; nothing is added then. ACFG_E_NO_HANDLE (traced) for a null *slot. */

/** Appends the text to the element's own text. */
ACFG_EXPORT uint32_t acfg_elem_tlv_add_indent(acfg_service_info *service, uint32_t elem_id,
                                              acfg_tlv_hdl **slot, uint32_t option);

/** Adds the key "vdc N\n" with the text as its lines (rendering option 0); a key that is
 * there already keeps its first text. */
ACFG_EXPORT uint32_t acfg_elem_vdc_key_tlv_add_indent(acfg_service_info *service, uint32_t elem_id,
                                                      int32_t vdc, acfg_tlv_hdl **slot);

/** Appends the text under the key string "vdc N\n". */
ACFG_EXPORT uint32_t acfg_elem_vdc_key_str_tlv_add_indent(acfg_service_info *service,
                                                          uint32_t elem_id, int32_t vdc,
                                                          acfg_tlv_hdl **slot, uint32_t option);

/** Appends the text under the key string "vlan N\n"; the number is not range-checked. */
ACFG_EXPORT uint32_t acfg_elem_vlan_key_str_tlv_add_indent(acfg_service_info *service,
                                                           uint32_t elem_id, int32_t vlan,
                                                           acfg_tlv_hdl **slot, uint32_t option);

/** Appends the text under the key string "vlan configuration N\n". */
ACFG_EXPORT uint32_t acfg_elem_vlan_config_key_str_tlv_add_indent(acfg_service_info *service,
                                                                  uint32_t elem_id, int32_t vlan,
                                                                  acfg_tlv_hdl **slot,
                                                                  uint32_t option);

/** Keeps the stamped tx message of hdl as the element's saved copy, for the requester to
 * render, and sets is_tlv to 1; nothing is added to the element's text or tables. 0 with
 * the handle released (no replacement). On failure the handle stays with the caller:
 * ACFG_E_NOT_FOUND (traced) when the element is missing; ACFG_E_NO_HANDLE (traced) for a
 * null hdl; ACFG_E_BAD_MESSAGE when the tx positions lie; ACFG_E_NOMEM when the debug
 * render copy or the saved copy cannot be allocated (after the latter the element has no
 * saved copy). */
ACFG_EXPORT uint32_t acfg_elem_tlv_add_indent_old(acfg_service_info *service, uint32_t elem_id,
                                                  acfg_tlv_hdl *hdl);

/* ---- Interface rendering ------------------------------------------------------------ */

/** Renders the handle in *slot and appends the text, without blanks, under interface
 * ifindex of element (service uuid, elem_id) with acfg_elem_ifindex_str_add_indent(), as
 * a text entry. Slot handling and statuses as the five operations above; the add step
 * refuses with ACFG_E_KIND an element whose id_table holds message entries. */
ACFG_EXPORT uint32_t acfg_elem_ifindex_tlv_add_indent(acfg_service_info *service, uint32_t elem_id,
                                                      uint32_t ifindex, acfg_tlv_hdl **slot,
                                                      uint32_t option);

/** Stores a message entry copy of message under interface ifindex of element (service
 * uuid, elem_id): id_kind ACFG_ID_MSG, is_tlv 1, flag ACFG_ELEM_FLAG_PER_INTF. An entry
 * already there for ifindex gets the new message and its old copy is released. The
 * message is copied unchanged; its length word L decides how many bytes, and the caller
 * guarantees that L bytes are there. 0; ACFG_E_NOT_FOUND when the element is missing;
 * ACFG_E_KIND when its id_table holds text entries (nothing changed); otherwise is_tlv is
 * 1 from here on, and: ACFG_E_NO_HANDLE for a null message, ACFG_E_BAD_MESSAGE when its
 * magic word is neither ACFG_TLV_MAGIC nor ACFG_TLV_MAGIC_SWAPPED or its length word does
 * not cover its magic word (reported by a trace with a debug element, on standard output
 * without), ACFG_E_NOMEM when a copy cannot be allocated; id_table is unchanged then. */
ACFG_EXPORT uint32_t acfg_elem_ifindex_tlv_add_indent_internal(acfg_service_info *service,
                                                               uint32_t elem_id, uint32_t ifindex,
                                                               const void *message);

/** Stamps the tx message of hdl and stores it as acfg_elem_ifindex_tlv_add_indent_internal
 * does, returning its status; unused has no effect. The handle is released on every path
 * but a null hdl (ACFG_E_NO_HANDLE, traced); no replacement is made. ACFG_E_BAD_MESSAGE
 * when the tx positions lie. */
ACFG_EXPORT uint32_t acfg_elem_ifindex_tlv_add_indent_old(acfg_service_info *service,
                                                          uint32_t elem_id, uint32_t ifindex,
                                                          acfg_tlv_hdl *hdl, uint32_t unused);

ACFG_END_DECLS

#endif
