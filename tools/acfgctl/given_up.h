// A service's transport that gave up an answer to acfgctl tells it so, with the cause
// (msg_given_up); acfgctl reports it as the service's side giving up, and why.
#ifndef ACFGCTL_GIVEN_UP_H
#define ACFGCTL_GIVEN_UP_H

#include <cstdint>

#include "failure.h"
#include "platform/msg.h"

namespace acfgctl {

// "service 600 gave up its answer after 245760 bytes: acfgctl read nothing of it for
// 10000 ms"; a timeout when the service gave up for want of reading, else a transport
// failure.
Failure given_up_failure(uint32_t sap, const msg_given_up &notice, uint64_t bytes_received);

}  // namespace acfgctl

#endif
