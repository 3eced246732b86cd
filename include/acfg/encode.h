/* Element-info encoding: size, encoding and release passes over an element tree. */
#ifndef ACFG_ENCODE_H
#define ACFG_ENCODE_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
