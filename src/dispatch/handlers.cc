// The handlers through which the dynamic library invoker calls table functions.
#include <cstdint>

#include "acfg/dispatch.h"

int acfg_run_cfg_cb_invoke_handler(void *fn, void *arg, uint32_t *result) {
  const uint32_t status = reinterpret_cast<acfg_run_cfg_fn>(fn)(arg);
  if (result != nullptr) *result = status;
  // 0 says only that the call was made; the function's own failure travels in result.
  return 0;
}

int acfg_start_cfg_cb_invoke_handler(void *fn, void *block, uint32_t *result) {
  auto *invoke_block = static_cast<acfg_cb_invoke_block *>(block);
  const uint32_t status =
      reinterpret_cast<acfg_cfg_req_fn>(fn)(&invoke_block->req, &invoke_block->out);
  // The function's output stays in the caller's block, to be read after the invoker returns.
  if (result != nullptr) *result = status;
  return 0;
}

int acfg_parallel_cfg_cb_invoke_handler(void *fn, void *args, uint32_t * /*result*/) {
  // args must hold three uintptr_t values, as acfg_invoke_lib_func() passes.
  const auto *values = static_cast<const uintptr_t *>(args);
  reinterpret_cast<acfg_lib_gen_fn>(fn)(values[0], values[1], values[2]);
  return 0;
}
