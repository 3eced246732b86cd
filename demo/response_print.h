// The requester's side of the answer: receiving, reassembling and printing it.
#ifndef ACFG_DEMO_RESPONSE_PRINT_H
#define ACFG_DEMO_RESPONSE_PRINT_H

#include <acfg/receive.h>

#include "platform/msg.h"

// Feeds the response chunks that arrive on handle (waiting up to timeout_ms for each) to
// the reassembly r, which the caller has initialised, and counts them in *chunks. Prints
// nothing. 0 once the whole body is there; otherwise the status that stopped it.
uint32_t response_receive(msg_handle_t *handle, int timeout_ms, acfg_rsp_reasm *r,
                          unsigned *chunks);

// Decodes the body that r holds (it came in chunks chunks) and prints the configuration.
// 0 when a well-formed answer was printed; otherwise the status that stopped it, also
// printed.
uint32_t response_print(acfg_rsp_reasm *r, unsigned chunks);

#endif
