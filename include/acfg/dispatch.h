/* Generators in other libraries, and the exported show tables. */
#ifndef ACFG_DISPATCH_H
#define ACFG_DISPATCH_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
