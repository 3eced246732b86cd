/** @file
 * Service runtime status from the system manager.
 *
 * The system manager keeps a 128-byte runtime record for each service. The library reads
 * one word of it, the status word; every other byte is the system manager's and is passed
 * through unchanged. Both operations block until the system manager answers or its
 * client gives up.
 *
 * Arguments: a null info or done gets ACFG_E_INVALID, and nothing is asked. */
#ifndef ACFG_RUNTIME_H
#define ACFG_RUNTIME_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

/** @{ */
/** Request opcode of the runtime record, and the system manager's SAP. */
#define ACFG_OPC_SRV_RUNTIME_INFO 7654u
#define ACFG_SYSM_SAP 76u
/** @} */
/** Bit of the status word: the service has finished applying its configuration. */
#define ACFG_SRV_CFG_DONE 0x1u

/** The system manager's runtime record of a service (128 bytes). */
typedef struct acfg_srv_runtime_info {
  uint8_t reserved0[4];   /**< the system manager's, passed through */
  uint32_t status;        /**< host byte order; ACFG_SRV_CFG_DONE */
  uint8_t reserved8[120]; /**< the system manager's, passed through */
} acfg_srv_runtime_info;

ACFG_STATIC_ASSERT(sizeof(acfg_srv_runtime_info) == 128, "runtime record is 128 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_srv_runtime_info, status) == 4, "status word at offset 4");

ACFG_BEGIN_DECLS

/** Asks the system manager for the runtime record of the service it knows as id and
 * copies it into *info. A reply shorter than the record fills only as much of it as it
 * holds and leaves the rest zero. Returns 0; a positive status of the system manager
 * client, unchanged; acfg_status_from_errno(errno) when the client fails (ETIMEDOUT when
 * the system manager does not answer in time); ACFG_E_INVALID for a null info (nothing is
 * asked). *info is written only on success. */
ACFG_EXPORT uint32_t acfg_srv_runtime_info_get(uint32_t id, acfg_srv_runtime_info *info);

/** Sets *done to 1 when the status word of the service's runtime record has
 * ACFG_SRV_CFG_DONE set, else to 0, and returns 0. Any other result is that of
 * acfg_srv_runtime_info_get(), and *done is then not written; a null done gives
 * ACFG_E_INVALID. */
ACFG_EXPORT uint32_t acfg_srv_cfg_done_status_get(uint32_t id, uint8_t *done);

ACFG_END_DECLS

#endif
