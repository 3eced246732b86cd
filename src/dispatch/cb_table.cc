// The library's own generator library table: no rows. A program that supplies a table
// defines both names itself, and its definitions come first in the global symbol scope.
#include "acfg/dispatch.h"

acfg_cb_entry acfg_cb_table[0];
int32_t acfg_cb_table_size = 0;
