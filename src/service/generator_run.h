// Running the service's generator for one request.
#ifndef ACFG_SRC_SERVICE_GENERATOR_RUN_H
#define ACFG_SRC_SERVICE_GENERATOR_RUN_H

#include <cstdint>

#include "acfg/service.h"

namespace acfg {

// Calls hook(handle, msg, ctx) for a request received on SAP sap, watching the trees it
// makes (elem/tree_watch.h). An exception that leaves the generator is caught here and
// reported, and the trees it made and did not release are released; a generator that
// returns without answering and leaves a tree it made is reported once per process.
void generator_run(acfg_cfg_gen_fn hook, struct msg_handle *handle, struct msg *msg, uintptr_t ctx,
                   uint32_t sap);

}  // namespace acfg

#endif
