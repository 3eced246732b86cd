// Every checkpoint and rollback reply parser, and the receiving side's request-code parser,
// on one arbitrary payload.
#include <cstdint>

#include "acfg/chkpt.h"
#include "platform/msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > MSG_PAYLOAD_MAX) return 0;
  msg_t *reply = msg_create(ACFG_OPC_CHKPT_CREATE, 76, data, static_cast<uint32_t>(size));
  if (reply == nullptr) return 0;
  uint32_t id = 0, value = 0, second = 0, status = 0;
  acfg_parse_chkpoint_create_del_reply(reply, &id);
  acfg_parse_rollback_reply(reply, &value);
  acfg_parse_rollback_files_reply(reply, &value, &second);
  acfg_parse_rollback_cfgfile_reply(reply, &status);
  acfg_csm_parse_rbk_chkpt_message(reply);
  msg_free(reply);
  return 0;
}
