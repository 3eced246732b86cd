/* Receiving side of configuration responses: chunk reassembly and body decoding. */
#ifndef ACFG_RECEIVE_H
#define ACFG_RECEIVE_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
