/* SNMP trap and group sections, as text or rendered from command handles. */
#ifndef ACFG_SNMP_H
#define ACFG_SNMP_H

#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

ACFG_BEGIN_DECLS

ACFG_END_DECLS

#endif
