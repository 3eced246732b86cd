// Direct invocation of the generator of one row of the static generator table.
#include <cstdint>

#include "acfg/dispatch.h"
#include "acfg/service.h"
#include "dispatch/field_text.h"
#include "platform/dl.h"
#include "trace/trace.h"

void acfg_invoke_lib_func(int32_t row, uintptr_t a1, uintptr_t a2, uintptr_t a3) {
  // Callers pass rows found by acfg_cfg_cb_table_search_by_sap(); anything else, such as
  // its -1 for "no row", names no row and must not be read.
  if (row < 0 || row >= acfg_cfg_cb_table_size) {
    acfg_trace_unguarded("No generator table row:%d of %d\n", static_cast<int>(row),
                         static_cast<int>(acfg_cfg_cb_table_size));
    return;
  }
  const acfg::FieldText func(acfg_cfg_cb_table[row].func_name);
  const acfg::FieldText lib(acfg_cfg_cb_table[row].lib_name);
  acfg_trace_unguarded("Invoking Function:%s from Library:%s\n", func.c_str(), lib.c_str());
  uintptr_t args[3] = {a1, a2, a3};
  uint32_t result = 0;
  if (dl_invoke_func(lib.c_str(), func.c_str(), args, &result,
                     acfg_parallel_cfg_cb_invoke_handler) < 0)
    acfg_trace_unguarded("Error while invoking function:%s\n", dl_err());
}
