// The receiving side of checkpoint and rollback messages: the request code of a received
// message, and the answer to it.
#include "acfg/chkpt.h"
#include "chkpt/pyld_msg.h"

uint32_t acfg_csm_parse_rbk_chkpt_message(const struct msg *message) {
  acfg::PyldMsgReader reader(message);
  if (const uint32_t status = reader.status()) return status;
  acfg::PyldRecord record;
  if (const uint32_t status = reader.next(&record)) return status;
  if (record.type == ACFG_CHKPT_TLV_LEAD) {
    if (const uint32_t status = reader.next(&record)) return status;
  }
  if (record.type != ACFG_CHKPT_TLV_REQUEST) return ACFG_E_NO_HANDLE;
  uint32_t code;
  if (!record.word(&code)) return ACFG_E_INVALID;
  return code;
}

uint32_t acfg_csm_send_response(struct msg_handle *handle, const struct msg *request,
                                uint32_t status) {
  if (!handle || !request) return ACFG_E_BAD_MESSAGE;
  acfg::PyldMsgBuilder msg;
  msg.add_u32(ACFG_CHKPT_TLV_RSP_FORMAT, ACFG_CHKPT_RSP_FORMAT)
      .add_u32(ACFG_CHKPT_TLV_RSP_STATUS, status);
  // Addressed as the answer to the request: the transport takes the request's sender.
  return msg.send(handle, 0, 0, nullptr, request);
}
