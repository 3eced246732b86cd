/* Response transmission: the chunk header and acfg_respond(). */
#ifndef ACFG_RESPOND_H
#define ACFG_RESPOND_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
