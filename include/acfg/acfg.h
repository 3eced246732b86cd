/** @file
 * libacfg: the configuration-text runtime of switch services.
 *
 * Ownership: a request message belongs to the service, and the library only reads it. An
 * element tree belongs to its generator from acfg_hdl_init() until acfg_respond() releases
 * it (on every outcome but ACFG_E_NOMEM, acfg/respond.h) or acfg_service_info_cleanup()
 * does. Command handles belong to the generator until a rendering operation consumes
 * them: the slot-taking ones always do and put a fresh handle in the slot, the others as
 * each says (acfg/render.h). Lists and arrays that operations return belong to the caller,
 * who frees them as each operation says.
 *
 * Status: operations that can fail return an unsigned 32-bit status, 0 for success
 * (acfg/status.h). Accessors return field values directly. What a null argument gets is
 * said once per family, at the top of its header; where it says none may be passed, none
 * must be.
 *
 * Threads: the library starts no threads. Several threads may handle requests at once,
 * each with a message handle and trees of its own (acfg_process_msg, the element and text
 * operations, acfg_respond), once the process-wide state is set: the debug element
 * (acfg_srv_init, acfg_trcmux_dbg_elem_set) before the threads start. Command rendering
 * (global state of the command-line library) serves one thread at a time: a rendering
 * entered while another runs is refused with ACFG_E_BUSY (acfg/render.h). The getters that
 * return static buffers (acfg/startup.h) serve one thread at a time. The library's own texts
 * (acfg/diag.h) and acfg_status_str() and acfg_status_name() are safe from any thread. */
#ifndef ACFG_ACFG_H
#define ACFG_ACFG_H

#include "acfg/chkpt.h"
#include "acfg/diag.h"
#include "acfg/dispatch.h"
#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/pyld.h"
#include "acfg/receive.h"
#include "acfg/render.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "acfg/reuse.h"
#include "acfg/runtime.h"
#include "acfg/service.h"
#include "acfg/snmp.h"
#include "acfg/startup.h"
#include "acfg/status.h"
#include "acfg/trace.h"
#include "acfg/version.h"

#endif
