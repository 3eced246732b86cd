/* The test generator library: functions for the generator tables that record each call in
 * the library's own log, read back by the tests through dlsym on a handle they hold. */
#ifndef ACFG_TESTS_DISPATCH_GEN_LIB_H
#define ACFG_TESTS_DISPATCH_GEN_LIB_H

#include <stdint.h>

#define GEN_LOG_SIZE 4096

/* The argument record of the running-configuration generators: id is logged, report is
 * the word that asks the dispatch for reports on standard output. */
typedef struct gen_run_arg {
  uint32_t id;
  uint32_t unused[3];
  uint32_t report;
} gen_run_arg;

/* What a failing function returns. */
#define GEN_RUN_FAILURE 7u
#define GEN_START_FAILURE 1u
#define GEN_SAVE_FAILURE 3u

#endif
