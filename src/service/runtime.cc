// A service's runtime status, asked of the system manager.
#include "acfg/runtime.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/sysm.h"

uint32_t acfg_srv_runtime_info_get(uint32_t id, acfg_srv_runtime_info *info) {
  if (info == nullptr) return ACFG_E_INVALID;
  void *reply = nullptr;
  uint32_t reply_len = 0;
  const int result = sysm_req_resp(ACFG_OPC_SRV_RUNTIME_INFO, 1, 0, &reply, &reply_len, "", "",
                                   ACFG_SYSM_SAP, id, 0);
  if (result < 0) return acfg_status_from_errno(errno);
  if (result > 0) return static_cast<uint32_t>(result);
  // The record is fixed, the reply's length is not: copy what came, zero the rest.
  const std::size_t copied = reply != nullptr ? std::min<std::size_t>(reply_len, sizeof *info) : 0;
  std::memset(info, 0, sizeof *info);
  if (copied != 0) std::memcpy(info, reply, copied);
  std::free(reply);
  return 0;
}

uint32_t acfg_srv_cfg_done_status_get(uint32_t id, uint8_t *done) {
  if (done == nullptr) return ACFG_E_INVALID;
  acfg_srv_runtime_info info;
  const uint32_t status = acfg_srv_runtime_info_get(id, &info);
  if (status != 0) return status;
  *done = (info.status & ACFG_SRV_CFG_DONE) != 0 ? 1 : 0;
  return 0;
}
