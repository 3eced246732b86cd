/* Service entry: start-up, dispatch of generation requests, the static generator table. */
#ifndef ACFG_SERVICE_H
#define ACFG_SERVICE_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
