/** @file
 * Generators in other libraries, and the exported show tables. */
#ifndef ACFG_DISPATCH_H
#define ACFG_DISPATCH_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/startup.h"
#include "acfg/status.h"

/* ---- Generator tables ------------------------------------------------------------------
 *
 * Some configuration is produced by functions in other shared libraries. acfg_cb_table
 * names, per row, one library and three functions in it: a running-configuration
 * generator, a startup-configuration function and a save-configuration function, called
 * for every row by acfg_cb_run_cfg_generate(), acfg_cb_start_cfg_get() and
 * acfg_cb_save_cfg(). acfg_invoke_lib_func() calls the generator of one row of
 * acfg_cfg_cb_table (acfg/service.h).
 *
 * The program that loads the library supplies the table by defining acfg_cb_table and
 * acfg_cb_table_size itself, with default visibility (the linker then exports them from
 * the program, as the library holds the same names). The library reaches both only
 * through the process's global symbol scope, where the program's definitions come first;
 * its own definitions, an empty table of size 0, serve a program that has none, and every
 * operation over the table then does nothing. Names are used up to their terminator, or
 * cut at the end of their field. With the platform stand-in, a lib_name holding a '/' is
 * a path and any other is looked for along the dynamic loader's search path.
 *
 * Each function is loaded and called through the platform's dynamic library invoker. A
 * library or function that cannot be found, or a function that returns a non-zero status,
 * is reported as each operation says, and the next row is tried.
 *
 * Word sizes: the records have the same layout on every build. On 32-bit builds every
 * value passed to a function named in a table is a 32-bit word. On 64-bit builds the
 * values that carry addresses are pointer-wide: start- and save-configuration functions
 * take two pointers, a running-configuration generator takes one, and the three values of
 * a row generator are uintptr_t, so that they can carry a handle or a message address.
 *
 * Arguments: acfg_cb_start_cfg_get() refuses a null request, list or count with
 * ACFG_E_INVALID. acfg_cb_run_cfg_generate() hands a null arg to the generators as it is
 * and prints no reports for it; acfg_cb_save_cfg() passes a null path as empty text. The
 * invoke handlers are the invoker's callbacks, called only with the function it resolved
 * and a block of the library's own. */

/** One row of acfg_cb_table (516 bytes); each name is NUL-terminated within its field. */
typedef struct acfg_cb_entry {
  char lib_name[128];       /**< library that holds the three functions */
  char run_cfg_func[128];   /**< running-configuration generator */
  char start_cfg_func[128]; /**< startup-configuration function */
  char save_cfg_func[128];  /**< save-configuration function */
  uint32_t reserved;        /**< not read */
} acfg_cb_entry;

/** acfg_cb_cfg_req.flags: acfg_cb_start_cfg_get() prints its invocation lines to standard
 * output instead of tracing them. */
#define ACFG_CB_CFG_REQ_STDOUT 0x2u

/** The request record of start- and save-configuration functions (268 bytes). */
typedef struct acfg_cb_cfg_req {
  uint32_t id;       /**< the caller's value, passed through */
  char path[256];    /**< the caller's text, passed through, NUL-terminated */
  uint32_t flags;    /**< ACFG_CB_CFG_REQ_STDOUT; other bits are not read */
  uint32_t dbg_elem; /**< debug element of the dispatch's traces; 0 for none */
} acfg_cb_cfg_req;

/** What a startup-configuration function writes back (260 bytes): the first 257 bytes have
 * the layout of an acfg_cfg_file_node. */
typedef struct acfg_cb_cfg_output {
  uint8_t valid;       /**< non-zero: the function names a startup configuration file */
  char path[256];      /**< that file, NUL-terminated, at most 255 characters */
  uint8_t reserved[3]; /**< not read */
} acfg_cb_cfg_output;

/** The block handed to a start- or save-configuration function (528 bytes): a copy of the
 * request and the output area. */
typedef struct acfg_cb_invoke_block {
  acfg_cb_cfg_req req;    /**< a copy of the caller's request */
  acfg_cb_cfg_output out; /**< what the function answers */
} acfg_cb_invoke_block;

ACFG_STATIC_ASSERT(sizeof(acfg_cb_entry) == 516, "generator library row is 516 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_entry, run_cfg_func) == 128, "run_cfg_func at 128");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_entry, start_cfg_func) == 256, "start_cfg_func at 256");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_entry, save_cfg_func) == 384, "save_cfg_func at 384");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_entry, reserved) == 512, "reserved at 512");
ACFG_STATIC_ASSERT(sizeof(acfg_cb_cfg_req) == 268, "request record is 268 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_cfg_req, path) == 4, "path at 4");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_cfg_req, flags) == 260, "flags at 260");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_cfg_req, dbg_elem) == 264, "dbg_elem at 264");
ACFG_STATIC_ASSERT(sizeof(acfg_cb_cfg_output) == 260, "output area is 260 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_cfg_output, path) == offsetof(acfg_cfg_file_node, path),
                   "output area and file node share the flag and path layout");
ACFG_STATIC_ASSERT(sizeof(acfg_cb_invoke_block) == 528, "invocation block is 528 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_cb_invoke_block, out) == 268, "output area at 268");

/** A running-configuration generator: takes the caller's argument record, returns 0 for
 * success. */
typedef uint32_t (*acfg_run_cfg_fn)(void *arg);
/** A start- or save-configuration function: takes the block's request copy and output area,
 * returns 0 for success. */
typedef uint32_t (*acfg_cfg_req_fn)(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out);
/** The generator of a row of acfg_cfg_cb_table; its result is not used. */
typedef uint32_t (*acfg_lib_gen_fn)(uintptr_t a1, uintptr_t a2, uintptr_t a3);

ACFG_BEGIN_DECLS

/** @{ */
/** The library's own table: no rows. A program's definitions of both take their place. */
ACFG_EXPORT extern acfg_cb_entry acfg_cb_table[];
ACFG_EXPORT extern int32_t acfg_cb_table_size;
/** @} */

/** Calls the running-configuration generator of every row, first to last, with arg (the
 * caller's argument record, handed on unchanged; may be null). When the record's fifth
 * 32-bit word (byte offset 16) is not 0, a library or function that cannot be invoked, and
 * a generator that returns non-zero, are reported on standard output; nothing is traced.
 * An invoker status whose text is "Success" counts as success. Returns 0. */
ACFG_EXPORT uint32_t acfg_cb_run_cfg_generate(void *arg);

/** Calls the startup-configuration function of every row, last to first, each with a fresh
 * output area and a copy of *req, and returns in *list the files they name, in table order,
 * and their number in *count. Each node is a malloc'ed block that belongs to the caller
 * (acfg_cat_file() consumes such a list); a path not terminated within its field is cut to
 * 255 characters. With req->dbg_elem not 0, each call is announced: on standard output with
 * ACFG_CB_CFG_REQ_STDOUT, as a trace otherwise; failures are traced with req->dbg_elem.
 * Returns 0; ACFG_E_NOMEM when a node cannot be allocated, the rows not yet visited being
 * skipped and *list and *count describing the nodes made so far; ACFG_E_INVALID for a null
 * argument, nothing being called. */
ACFG_EXPORT uint32_t acfg_cb_start_cfg_get(const acfg_cb_cfg_req *req, acfg_cfg_file_node **list,
                                           uint32_t *count);

/** Calls the save-configuration function of every row, last to first, with a request of id,
 * path (null: empty; cut to 255 characters) and dbg_elem. Each call and each failure is
 * traced with dbg_elem. Returns 0. */
ACFG_EXPORT uint32_t acfg_cb_save_cfg(uint32_t id, const char *path, uint32_t dbg_elem);

/** Calls the generator of row `row` of acfg_cfg_cb_table with a1, a2 and a3; its result is
 * not collected. The call is traced, and so is an invoker failure (with the invoker's
 * text), with the library's debug element. A row outside 0 to acfg_cfg_cb_table_size - 1
 * (such as the -1 of acfg_cfg_cb_table_search_by_sap() for no row) is traced and nothing
 * is called. */
ACFG_EXPORT void acfg_invoke_lib_func(int32_t row, uintptr_t a1, uintptr_t a2, uintptr_t a3);

/** @{ */
/** The invoker's handlers, exported so that the invoker can call them; each returns 0.
 * acfg_run_cfg_cb_invoke_handler stores fn(arg) in *result;
 * acfg_start_cfg_cb_invoke_handler stores fn(&block->req, &block->out) in *result, block
 * being an acfg_cb_invoke_block; acfg_parallel_cfg_cb_invoke_handler calls fn(args[0],
 * args[1], args[2]), args being three uintptr_t, and leaves *result alone. */
ACFG_EXPORT int acfg_run_cfg_cb_invoke_handler(void *fn, void *arg, uint32_t *result);
ACFG_EXPORT int acfg_start_cfg_cb_invoke_handler(void *fn, void *block, uint32_t *result);
ACFG_EXPORT int acfg_parallel_cfg_cb_invoke_handler(void *fn, void *args, uint32_t *result);
/** @} */

ACFG_END_DECLS

/* ---- Show tables ----------------------------------------------------------------------
 *
 * Two constant tables for the programs that present the configuration by feature: for
 * each feature number, the configuration elements that make up the feature and the
 * services (by SAP) that must be asked for it. The library itself never reads them. Both
 * are arrays of host-order 32-bit words; each row's first word is its feature number,
 * equal to its index. */

#define ACFG_SHOW_FEATURE_ROWS 22  /**< rows of show_feature_table */
#define ACFG_SHOW_FEATURE_ELEMS 16 /**< element slots of a feature row */
#define ACFG_SHOW_SAP_ROWS 21      /**< rows of show_sap_table */
#define ACFG_SHOW_SAP_SLOTS 10     /**< SAP slots of a SAP row */

/** One element of a feature, in the numbering of the element tree; (0, 0) marks an empty
 * slot. */
typedef struct acfg_show_elem_ref {
  uint32_t uuid;    /**< component of the element */
  uint32_t elem_id; /**< element within the component */
} acfg_show_elem_ref;

/** One row of show_feature_table (132 bytes). */
typedef struct acfg_show_feature_entry {
  int32_t feature; /**< feature number, equal to the row's index */
  acfg_show_elem_ref elems[ACFG_SHOW_FEATURE_ELEMS]; /**< the feature's elements */
} acfg_show_feature_entry;

/** One row of show_sap_table (48 bytes): the SAPs to ask, empty slots 0, and a flag (0 or
 * 1) whose meaning belongs to the programs that read the table. */
typedef struct acfg_show_sap_entry {
  int32_t feature;                    /**< feature number, equal to the row's index */
  uint32_t saps[ACFG_SHOW_SAP_SLOTS]; /**< the services to ask, empty slots 0 */
  uint32_t flag;                      /**< 0 or 1, read by the programs only */
} acfg_show_sap_entry;

ACFG_STATIC_ASSERT(sizeof(acfg_show_elem_ref) == 8, "element reference is 8 bytes");
ACFG_STATIC_ASSERT(sizeof(acfg_show_feature_entry) == 132, "feature row is 132 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_show_feature_entry, elems) == 4, "elements at 4");
ACFG_STATIC_ASSERT(sizeof(acfg_show_sap_entry) == 48, "SAP row is 48 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_show_sap_entry, saps) == 4, "SAPs at 4");
ACFG_STATIC_ASSERT(offsetof(acfg_show_sap_entry, flag) == 44, "flag at 44");

ACFG_BEGIN_DECLS

/** Features 0 to 21 and their elements. */
ACFG_EXPORT extern const acfg_show_feature_entry show_feature_table[ACFG_SHOW_FEATURE_ROWS];

/** Features 0 to 20 and their SAPs; feature 21 has elements but no SAP row. */
ACFG_EXPORT extern const acfg_show_sap_entry show_sap_table[ACFG_SHOW_SAP_ROWS];

ACFG_END_DECLS

#endif
