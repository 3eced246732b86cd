// Service entry: the generator hook found at load time, start-up, and the hand-off of
// generation requests to the hook past the static generator table.
#include "acfg/service.h"

#include <dlfcn.h>

#include <atomic>

#include "acfg/trace.h"
#include "platform/msg.h"
#include "service/generator_run.h"
#include "trace/diag.h"

namespace {

// The service's generator, looked up once when the library is loaded; null without one.
acfg_cfg_gen_fn acfg_gen_hook = nullptr;

// Runs when the library is loaded, before any of its operations can be called. The first
// definition in the process's global scope wins: the executable's, then the libraries'.
__attribute__((constructor)) void acfg_gen_hook_find() {
  acfg_gen_hook = reinterpret_cast<acfg_cfg_gen_fn>(dlsym(RTLD_DEFAULT, ACFG_GEN_HOOK_SYMBOL));
}

// A request that the service's own generator should answer, in a program without one:
// nothing is sent, so the requester only times out. Said once per process, on the error
// stream, with what the program lacks.
void no_generator_report(uint32_t sap) {
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) return;
  acfg::diag_err(
      "acfg: a generation request on SAP %u is not answered: this program has no generator. "
      "The library found no symbol \"%s\" when it was loaded; define it (<acfg/service.h> "
      "declares it) and export it from the executable: acfg_service(TARGET) in CMake, or "
      "link with -Wl,--export-dynamic-symbol=%s or -rdynamic.\n",
      sap, ACFG_GEN_HOOK_SYMBOL, ACFG_GEN_HOOK_SYMBOL);
}

// Option bit that a service's handle carries for generation requests.
constexpr uint32_t kRequestOption = 0x10;

// Whether the table row's flags hand requests of cfg_type to a generator elsewhere.
bool suppressed_by_row(int32_t cfg_type, uint32_t flags) {
  switch (cfg_type) {
    case 1:
      return (flags & ACFG_CFG_CB_NO_TYPE1) != 0;
    case 2:
      return (flags & (ACFG_CFG_CB_TYPE2_ELSEWHERE | ACFG_CFG_CB_TYPE2_OWN)) ==
             ACFG_CFG_CB_TYPE2_ELSEWHERE;
    default:
      return false;
  }
}

}  // namespace

void acfg_srv_init(struct msg_handle *handle, const uint32_t *dbg_elem) {
  if (handle != nullptr) {
    const uint32_t options = msg_options_get(handle, ACFG_OPC_REQUEST);
    msg_options_set(handle, ACFG_OPC_REQUEST, (options | kRequestOption) & 0xFFFFu);
  }
  acfg_trcmux_dbg_elem_set(dbg_elem != nullptr ? *dbg_elem : 0);
}

int32_t acfg_process_msg(struct msg_handle *handle, struct msg *msg, uintptr_t ctx) {
  if (msg_opcode_get(msg) != ACFG_OPC_REQUEST) return -1;
  const int32_t row = acfg_cfg_cb_table_search_by_sap(msg_sap_get(handle));
  const bool runs =
      row < 0 || !suppressed_by_row(acfg_cfg_type_get(msg), acfg_cfg_cb_table[row].flags);
  if (!runs) return 0;
  if (acfg_gen_hook != nullptr)
    acfg::generator_run(acfg_gen_hook, handle, msg, ctx, msg_sap_get(handle));
  else
    no_generator_report(msg_sap_get(handle));
  return 0;
}

int32_t acfg_cfg_cb_table_search_by_sap(uint32_t sap) {
  for (int32_t i = 0; i < acfg_cfg_cb_table_size; ++i)
    if (acfg_cfg_cb_table[i].sap == sap) return i;
  return -1;
}
