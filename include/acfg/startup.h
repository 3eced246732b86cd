/** @file
 * Startup configuration utilities: capture, joining, locations, satellite split.
 *
 * Capture and joining run ordinary programs through the system shell (system()) and
 * block until the child has ended. Every path they put on a command line reaches the
 * shell as one literal word, whatever characters it holds. A command line that does not
 * fit its buffer (ACFG_CMDLINE_MAX, ACFG_DIFF_CMDLINE_MAX) is not run at all, since a cut
 * command could do something else; when verbose, the operation says so.
 *
 * The location getters return pointers to static buffers of the library, overwritten by
 * the next call of the same operation; one request is handled at a time.
 *
 * Arguments: a null path is never put on a command line. acfg_cat_file() and
 * acfg_startup_cfg_get_vdcall(), which always return 0, then run nothing (acfg_cat_file() still
 * frees the list); the other operations that return a status refuse a null path or record with
 * ACFG_E_INVALID. acfg_is_ascii_cfg_file_empty() is 0 for a null path,
 * acfg_get_zeb_config_uri() null for a null directory; the location getters read a null msg or
 * pinfo as an empty request, and acfg_uri_complete() a null part as empty text. */
#ifndef ACFG_STARTUP_H
#define ACFG_STARTUP_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/request.h"
#include "acfg/status.h"

/** One node of a list of configuration file names (264 bytes on 32-bit builds). */
typedef struct acfg_cfg_file_node {
  uint8_t valid;                   /**< non-zero: the node names a file; zero: skip it */
  char path[256];                  /**< NUL-terminated, at most 255 characters */
  struct acfg_cfg_file_node *next; /**< next node, or null */
} acfg_cfg_file_node;

ACFG_STATIC_ASSERT(offsetof(acfg_cfg_file_node, path) == 1, "path follows the flag byte");
#if UINTPTR_MAX == 0xFFFFFFFFu
ACFG_STATIC_ASSERT(sizeof(acfg_cfg_file_node) == 264, "file node is 264 bytes");
#endif

/** @{ */
/** Longest command line, without its terminator, that the capture operations run. */
#define ACFG_CMDLINE_MAX 8191
#define ACFG_DIFF_CMDLINE_MAX 511
/** @} */
/** Most listed files that acfg_cat_file joins to its first file. */
#define ACFG_CAT_FILES_MAX 31
/** The virtual device context the process runs in, as a decimal number; 1 when unset. */
#define ACFG_VDC_ID_ENV "NODMAN_VDC_ID"

/** Size of every location getter's result buffer, terminator included. */
#define ACFG_URI_MAX 256
/** @{ */
/** Valid satellite switch numbers. */
#define ACFG_ZEB_ID_MIN 101
#define ACFG_ZEB_ID_MAX 199
/** @} */
/** @{ */
/** Write modes of the satellite split. */
#define ACFG_ZEB_WRITE_TRUNCATE 1
#define ACFG_ZEB_WRITE_APPEND 2
/** @} */

ACFG_BEGIN_DECLS

/* ---- Startup capture and joining ------------------------------------------------ */

/** Joins first_path and the files named by the flagged nodes of list (null: none) into
 * out_path with cat. Nodes whose flag byte is 0 are skipped; past ACFG_CAT_FILES_MAX
 * flagged nodes it prints "Too many Startup config files" once and joins no more. Every
 * node of list is freed (free()), joined or not. When verbose it prints the command line
 * and the status that system() returned. Returns 0 whatever the command did; a null path,
 * or a command line longer than ACFG_CMDLINE_MAX, runs nothing. */
ACFG_EXPORT uint32_t acfg_cat_file(const char *out_path, const char *first_path,
                                   acfg_cfg_file_node *list, uint8_t verbose);

/** Writes the startup configuration of all virtual device contexts into out_path through
 * the system command shell. Returns 0; like acfg_cat_file it runs nothing for a null or
 * overlong path. */
ACFG_EXPORT uint32_t acfg_startup_cfg_get_vdcall(const char *out_path, uint8_t verbose);

/** Writes the startup configuration of the process's virtual device context (from
 * NODMAN_VDC_ID, else 1) into out_path through the system command shell. sysm_handle is
 * the system manager client's handle, through which the service's startup directory is
 * found. Returns 0 when the shell ran and exited with status 0, and also when the system
 * manager knows no startup directory (nothing is run); ACFG_E_NO_SAVED_CFG when
 * "system.cfg" is missing from that directory; ACFG_E_SHELL when the shell could not be
 * started, was killed by a signal or exited with a non-zero status; ACFG_E_TOO_LONG when
 * a path or the command line does not fit (nothing is run); ACFG_E_INVALID for a null
 * out_path. */
ACFG_EXPORT uint32_t acfg_startup_cfg_get(void *sysm_handle, const char *out_path, uint8_t verbose);

/** 1 when the file at path has the same contents as the reference file of an empty
 * configuration (diff finds no difference), else 0: also when either file is missing,
 * path is null, or the command line would not fit. */
ACFG_EXPORT int acfg_is_ascii_cfg_file_empty(const char *path);

/* ---- Configuration locations ----------------------------------------------------
 *
 * Each getter writes its result into a static buffer of ACFG_URI_MAX bytes of its own and
 * returns it: cleared first, always terminated, cut at ACFG_URI_MAX - 1 characters when the
 * result is longer. A request's startup_dir and cmdline are read no further than their
 * fields, terminated there or not; a payload that does not hold a field whole reads it as
 * empty, and a null message as an empty payload. The getters that say so trace their
 * result (guarded). */

/** The user's command line of request msg (cmdline); traces "User command line:%s". */
ACFG_EXPORT char *acfg_cmdline_get(const struct msg *msg);
/** startup_dir of request msg + "/bin"; traces "Startup URI:%s". */
ACFG_EXPORT char *acfg_startup_cfg_uri_prefix_get(const struct msg *msg);
/** startup_dir + "/debug"; traces "Debug URI:%s". */
ACFG_EXPORT char *acfg_startup_debug_cfg_uri_prefix_get(const struct msg *msg);
/** startup_dir + "/boot"; traces "Boot URI:%s". */
ACFG_EXPORT char *acfg_startup_boot_cfg_uri_prefix_get(const struct msg *msg);
/** The scratch directory on the Linux file system, "/tmp/acfg-linux"; traces "Linux dir:%s". */
ACFG_EXPORT char *acfg_startup_cfg_linux_dir_get(void);
/** The directory of process record pinfo (at ACFG_PINFO_DIR_OFFSET, read at most
 * ACFG_URI_MAX bytes) + "/bin"; a null pinfo reads as an empty directory. Traces
 * "Startup URI:%s". */
ACFG_EXPORT char *acfg_pinfo_startup_cfg_uri_prefix_get(const acfg_pinfo *pinfo);
/** prefix + "/" + middle + suffix; a null part counts as empty. Not traced. */
ACFG_EXPORT char *acfg_uri_complete(const char *prefix, const char *middle, const char *suffix);
/** A buffer that no operation of the library fills: it reads as an empty string. */
ACFG_EXPORT char *acfg_startup_cfg_bin_dir_get(void);

/* ---- Per-satellite configuration split ------------------------------------------ */

/** An interface-name buffer exported for the services; the library never uses it. */
ACFG_EXPORT extern char intf_name[64];

/** The satellite's file name, dst_dir followed by "/zeb_id_", zeb_id in decimal and ".cfg"
 * ("/cfg/zeb_id_101.cfg"), in a static 4096-byte buffer overwritten by each call; null
 * when dst_dir is null, zeb_id lies outside 101 to 199, or the name would not fit. */
ACFG_EXPORT char *acfg_get_zeb_config_uri(int32_t zeb_id, const char *dst_dir);

/** Copies the interface sections of satellite zeb_id from the configuration file src_path
 * into the satellite's file in dst_dir, created or truncated (ACFG_ZEB_WRITE_TRUNCATE) or
 * appended to (ACFG_ZEB_WRITE_APPEND); the file is opened only when a section is found.
 * A section is a line holding zeb_id followed by "/1/" ("101/1/") and "interface", with
 * the lines after it that are indented by two blanks or hold that text; empty lines are
 * skipped and a newline closes each section. Returns 0, or ACFG_E_INVALID when a path is
 * null or relative, the source does not open (logged to syslog), the number is invalid,
 * the satellite file does not open (any other write mode; traced and logged) or cannot be
 * written completely. */
ACFG_EXPORT uint32_t acfg_parse_zeb_config(int32_t zeb_id, const char *src_path,
                                           const char *dst_dir, int32_t write_mode);

/** Splits src_path for every satellite 101 to 199 named by a "  zeb associate N" line,
 * in ascending order, going on past satellites that fail (each failure is traced).
 * Returns the status of the last split, 0 when no satellite is associated, or
 * ACFG_E_INVALID when a path is null or relative or the source does not open. */
ACFG_EXPORT uint32_t acfg_parse_all_zeb_config(const char *src_path, const char *dst_dir,
                                               int32_t write_mode);

ACFG_END_DECLS

#endif
