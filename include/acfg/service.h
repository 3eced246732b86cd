/** @file
 * Service entry: start-up, the hand-off of generation requests to the service's own
 * generator, and the static generator table that can withhold them from it. ("Dispatch"
 * in this library means only the running of generators in other libraries,
 * acfg/dispatch.h.)
 *
 * A service that answers configuration requests calls acfg_srv_init() once at start-up,
 * defines its generator acfgcb_cfg_gen() (declared below) and hands every message it
 * receives to acfg_process_msg(). The library looks the generator up once, when it is
 * loaded, in the process's global symbol scope: an executable must export it, or define it
 * in a shared library loaded into the global scope. Programs linked with the CMake target
 * acfg::acfg or with `pkg-config --libs acfg` export it (the linker option
 * -Wl,--export-dynamic-symbol=acfgcb_cfg_gen); -rdynamic exports it as well.
 *
 * Arguments: acfg_srv_init() with a null handle sets no option, and a null dbg_elem means
 * element 0; acfg_process_msg() returns -1 for a null message, which is no request. */
#ifndef ACFG_SERVICE_H
#define ACFG_SERVICE_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/request.h"
#include "acfg/status.h"

/** The symbol name under which a service defines its generator. */
#define ACFG_GEN_HOOK_SYMBOL "acfgcb_cfg_gen"

/** The generator: called with the message handle the request came in on, the request and
 * the service's own value given to acfg_process_msg(). Its result is ignored. It answers
 * with acfg_respond(); the library never answers by itself. */
typedef int32_t (*acfg_cfg_gen_fn)(struct msg_handle *handle, struct msg *msg, uintptr_t ctx);

ACFG_BEGIN_DECLS

/** The service's generator, defined by the service with exactly this signature: a
 * definition of another type does not compile. A misspelt definition is diagnosed by
 * -Wmissing-prototypes (C) or -Wmissing-declarations (C++), for want of this declaration,
 * and acfg_service() of the CMake package makes either an error. Default visibility, so
 * that a program built with -fvisibility=hidden still exports it. */
__attribute__((visibility("default"))) int32_t acfgcb_cfg_gen(struct msg_handle *handle,
                                                              struct msg *msg, uintptr_t ctx);

ACFG_END_DECLS

/* ---- Static generator table -------------------------------------------------------- */

/** @{ */
/** Row flags: the service's own generator does not answer requests of cfg_type 1
 * (ACFG_CFG_CB_NO_TYPE1), or of cfg_type 2 (ACFG_CFG_CB_TYPE2_ELSEWHERE without
 * ACFG_CFG_CB_TYPE2_OWN). */
#define ACFG_CFG_CB_TYPE2_OWN 0x1u
#define ACFG_CFG_CB_TYPE2_ELSEWHERE 0x2u
#define ACFG_CFG_CB_NO_TYPE1 0x4u
/** @} */

/** One row of the static generator table (268 bytes): a service whose generator lives in
 * another shared library. */
typedef struct acfg_cfg_cb_entry {
  uint32_t comp_id;    /**< component of the service; not read by the library */
  uint32_t sap;        /**< key of acfg_cfg_cb_table_search_by_sap() */
  char func_name[128]; /**< generator function */
  char lib_name[128];  /**< library that holds it */
  uint32_t flags; /**< 0x4: no own generator for cfg_type 1; 0x2 without 0x1: none for type 2 */
} acfg_cfg_cb_entry;

ACFG_STATIC_ASSERT(sizeof(acfg_cfg_cb_entry) == 268, "generator table row is 268 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_cfg_cb_entry, func_name) == 8, "func_name at 8");
ACFG_STATIC_ASSERT(offsetof(acfg_cfg_cb_entry, lib_name) == 136, "lib_name at 136");
ACFG_STATIC_ASSERT(offsetof(acfg_cfg_cb_entry, flags) == 264, "flags at 264");

/** Rows of the library's own acfg_cfg_cb_table. */
#define ACFG_CFG_CB_TABLE_ROWS 65

ACFG_BEGIN_DECLS

/** @{ */
/** The table and its number of rows (ACFG_CFG_CB_TABLE_ROWS). The library reaches both by
 * dynamic symbol binding: a program that defines either name uses its own. A SAP may
 * occur in more than one row; the first one counts. */
ACFG_EXPORT extern acfg_cfg_cb_entry acfg_cfg_cb_table[];
ACFG_EXPORT extern int32_t acfg_cfg_cb_table_size;
/** @} */

/** Index of the first of the acfg_cfg_cb_table_size rows whose sap equals sap, or -1. */
ACFG_EXPORT int32_t acfg_cfg_cb_table_search_by_sap(uint32_t sap);

/* ---- Service entry ------------------------------------------------------------------ */

/** Start-up of a service: adds option bit 0x10 to the handle's options for ACFG_OPC_REQUEST
 * (the result cut to 16 bits; a null handle is skipped) and makes *dbg_elem the debug
 * element of the library's traces (0 for a null dbg_elem). May be called again. */
ACFG_EXPORT void acfg_srv_init(struct msg_handle *handle, const uint32_t *dbg_elem);

/** Hands one received message to the library. Returns -1, doing nothing else, when msg is
 * not a generation request (opcode ACFG_OPC_REQUEST): the message is the service's own
 * business. Otherwise returns 0, after calling the generator with (handle, msg, ctx)
 * unless there is none or the table row of the handle's SAP suppresses it for the
 * request's cfg_type.
 *
 * While the generator runs, the library watches the trees it makes and releases on this
 * thread (by address only, up to 8 of them), and so it can tell these misuses apart:
 *   - a second acfg_respond() or acfg_service_info_cleanup() of a tree answered or released
 *     during the request: refused (ACFG_E_MISUSE, one line on the error stream), nothing
 *     is freed twice;
 *   - an exception (of a C++ generator) leaving the generator: caught here, never
 *     unwinding into the service's loop; the trees it made and did not release are
 *     released, and one line on the error stream names the exception;
 *   - a generator that returns without calling acfg_respond() and leaves a tree it made:
 *     one line on the error stream, once per process. The tree stays the generator's,
 *     which may keep it on purpose; the library never answers by itself.
 * Outside acfg_process_msg() nothing is watched. */
ACFG_EXPORT int32_t acfg_process_msg(struct msg_handle *handle, struct msg *msg, uintptr_t ctx);

ACFG_END_DECLS

#endif
