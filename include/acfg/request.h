/* Generation request: the payload layout and its accessors. */
#ifndef ACFG_REQUEST_H
#define ACFG_REQUEST_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

/* Opcodes of the generation request and of the chunks of its response. */
#define ACFG_OPC_REQUEST 7663u
#define ACFG_OPC_RESPONSE 7664u

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
