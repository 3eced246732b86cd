/* Generator functions for the dispatch tests, written in C against the public header.
 *
 * Every function appends one entry "name(details);" to gen_log. start_a, start_b and
 * start_c name the file "<request path>/<letter>.cfg"; start_fail names one too but fails;
 * start_unnamed writes a path with the flag 0; start_silent writes nothing;
 * start_unterminated fills the whole path field. gen_row keeps its three values. */
#include <stdio.h>
#include <string.h>

#include "acfg/dispatch.h"
#include "gen_lib.h"

/* Supplies functions with fixed behaviour that the dispatch looks up by name, so that a test can
   tell from one log which of them ran, in what order and with what arguments. Most exported
   functions are thin: static helpers format the details, append the entry or fill in the output,
   and the function returns a chosen status. The log only grows here; a reader empties it by
   writing a NUL to its first byte. Default visibility keeps the functions and the two data arrays
   reachable through dlsym even in a build that hides symbols. */
#define GEN_EXPORT __attribute__((visibility("default")))

GEN_EXPORT char gen_log[GEN_LOG_SIZE];
GEN_EXPORT uintptr_t gen_row_args[3];

static void log_entry(const char *name, const char *details) {
  const size_t used = strlen(gen_log);
  /* The log is always terminated, so used is at most GEN_LOG_SIZE - 1 and at least one byte is
     left; an entry that does not fit is cut. */
  snprintf(gen_log + used, sizeof gen_log - used, "%s(%s);", name, details);
}

static void name_file(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out, const char *file) {
  const int length = snprintf(out->path, sizeof out->path, "%s/%s", req->path, file);
  /* Set only when the whole path fitted: "/cfg" and "a.cfg" give length 10. The sign is tested
     first, because a negative length would become a huge size_t. */
  out->valid = length > 0 && (size_t)length < sizeof out->path;
}

static uint32_t run_logged(const char *name, void *arg, uint32_t result) {
  char details[32];
  snprintf(details, sizeof details, "%u", (unsigned)((const gen_run_arg *)arg)->id);
  log_entry(name, details);
  return result;
}

GEN_EXPORT uint32_t run_a(void *arg) {
  return run_logged("run_a", arg, 0);
}
GEN_EXPORT uint32_t run_b(void *arg) {
  return run_logged("run_b", arg, 0);
}
GEN_EXPORT uint32_t run_fail(void *arg) {
  return run_logged("run_fail", arg, GEN_RUN_FAILURE);
}

/* The letter is pasted into the function name and quoted for the texts: GEN_START(a) defines
   start_a, logs "start_a();" and names a.cfg under the request's path. */
#define GEN_START(letter)                                                             \
  GEN_EXPORT uint32_t start_##letter(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out) { \
    log_entry("start_" #letter, "");                                                  \
    name_file(req, out, #letter ".cfg");                                              \
    return 0;                                                                         \
  }
GEN_START(a)
GEN_START(b)
GEN_START(c)

GEN_EXPORT uint32_t start_fail(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out) {
  log_entry("start_fail", "");
  /* The output is filled in as for a success, so only the returned status tells the caller to drop
     it. */
  name_file(req, out, "fail.cfg");
  return GEN_START_FAILURE;
}

GEN_EXPORT uint32_t start_unnamed(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out) {
  (void)req;
  log_entry("start_unnamed", "");
  /* A usable path is written on purpose, so that the flag alone decides whether it counts. */
  snprintf(out->path, sizeof out->path, "%s", "/cfg/unnamed.cfg");
  out->valid = 0;
  return 0;
}

GEN_EXPORT uint32_t start_silent(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out) {
  (void)req;
  (void)out;
  log_entry("start_silent", "");
  return 0;
}

GEN_EXPORT uint32_t start_unterminated(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out) {
  (void)req;
  log_entry("start_unterminated", "");
  out->valid = 1;
  memset(out->path, 'x', sizeof out->path);
  /* A different letter from the path's, so a copy that took in these bytes would show up in the
     compared string. */
  memset(out->reserved, 'y', sizeof out->reserved);
  return 0;
}

static uint32_t save_logged(const char *name, const acfg_cb_cfg_req *req, uint32_t result) {
  /* Large enough for a 255-character path with three 32-bit numbers of up to 10 digits and three
     commas, 288 characters in all. */
  char details[400];
  snprintf(details, sizeof details, "%u,%s,%u,%u", (unsigned)req->id, req->path,
           (unsigned)req->flags, (unsigned)req->dbg_elem);
  log_entry(name, details);
  return result;
}

GEN_EXPORT uint32_t save_a(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out) {
  (void)out;
  return save_logged("save_a", req, 0);
}
GEN_EXPORT uint32_t save_b(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out) {
  (void)out;
  return save_logged("save_b", req, 0);
}
GEN_EXPORT uint32_t save_fail(acfg_cb_cfg_req *req, acfg_cb_cfg_output *out) {
  (void)out;
  return save_logged("save_fail", req, GEN_SAVE_FAILURE);
}

/* Each call overwrites the values of the one before. They are read from the array, so the log
   entry has no details. */
GEN_EXPORT uint32_t gen_row(uintptr_t a1, uintptr_t a2, uintptr_t a3) {
  gen_row_args[0] = a1;
  gen_row_args[1] = a2;
  gen_row_args[2] = a3;
  log_entry("gen_row", "");
  return 0;
}
