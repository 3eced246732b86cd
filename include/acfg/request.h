/* Generation request: the payload layout and its accessors. */
#ifndef ACFG_REQUEST_H
#define ACFG_REQUEST_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
