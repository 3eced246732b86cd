/* Command handles and the rendering of command trees into elements. */
#ifndef ACFG_RENDER_H
#define ACFG_RENDER_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
