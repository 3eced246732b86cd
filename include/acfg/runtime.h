/* Service runtime status from the system manager. */
#ifndef ACFG_RUNTIME_H
#define ACFG_RUNTIME_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
