// The requester's side of the answer: receiving, reassembling and printing it.
#ifndef ACFG_DEMO_RESPONSE_PRINT_H
#define ACFG_DEMO_RESPONSE_PRINT_H

#include "platform/msg.h"

// Receives the response chunks that arrive on handle (waiting up to timeout_ms for each),
// puts the body together, decodes it and prints the configuration. 0 when a whole,
// well-formed answer was printed; otherwise the status that stopped it, also printed.
uint32_t response_receive_print(msg_handle_t *handle, int timeout_ms);

#endif
