/* Checkpoint and rollback client messages and their replies. */
#ifndef ACFG_CHKPT_H
#define ACFG_CHKPT_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
