// From the library's decoded response records to acfgctl's model.
#ifndef ACFGCTL_ADAPTER_H
#define ACFGCTL_ADAPTER_H

#include <cstdint>

#include "acfg/receive.h"
#include "model.h"

namespace acfgctl {

// Copies everything out of decoded, which may be released afterwards. Services send their
// newest element, and each element's newest dependency, first; the model lists both in
// the order the service created them.
Response from_decoded(const acfg_rsp_decoded &decoded, uint32_t sap);

}  // namespace acfgctl

#endif
