/* Payload TLV codec: 16-bit type, 16-bit length, value records. */
#ifndef ACFG_PYLD_H
#define ACFG_PYLD_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
