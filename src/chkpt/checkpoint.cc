// Checkpoint requests (create, create from a file, delete) and the decoding of their replies.
#include "acfg/chkpt.h"
#include "chkpt/pyld_msg.h"

namespace {

// These limits count characters without the NUL. Each text gets the same limit in its check and in
// add_text(), which cuts at that limit without reporting it, so the two must stay equal.
constexpr size_t kNameMax = 63;
constexpr size_t kTextMax = 79;
constexpr size_t kCfgfileMax = 127;

// Decides both the request code and whether text27 is read at all; without the flag info->text27
// may be null.
bool wants_text27(uint32_t flags) {
  return (flags & ACFG_CHKPT_FLAG_TEXT27) != 0;
}

}  // namespace

uint32_t acfg_send_chkpoint_create_req(struct msg_handle *handle,
                                       const acfg_chkpoint_create_info *info, void *arg) {
  using acfg::chkpt_text_fits;
  if (!handle || !info || !arg) return ACFG_E_BAD_MESSAGE;
  const bool text27 = wants_text27(info->flags);
  // text20 may be empty but not null; the other texts need at least one character.
  if (!chkpt_text_fits(info->name, kNameMax, false) ||
      !chkpt_text_fits(info->text2, kTextMax, false) ||
      !chkpt_text_fits(info->text20, kTextMax, true) ||
      (text27 && !chkpt_text_fits(info->text27, kTextMax, false))) {
    return ACFG_E_INVALID;
  }
  acfg::PyldMsgBuilder msg;
  // The request record must directly follow the lead record: acfg_csm_parse_rbk_chkpt_message()
  // skips one lead record and refuses any other type found there.
  msg.add_u32(ACFG_CHKPT_TLV_LEAD, ACFG_CHKPT_LEAD_VALUE)
      .add_u32(ACFG_CHKPT_TLV_REQUEST,
               text27 ? ACFG_CHKPT_REQ_CREATE_TEXT27 : ACFG_CHKPT_REQ_CREATE)
      .add_text(ACFG_CHKPT_TLV_TEXT2, info->text2, kTextMax)
      .add_u32(ACFG_CHKPT_TLV_FIXED22, ACFG_CHKPT_FIXED22_VALUE)
      .add_text(ACFG_CHKPT_TLV_NAME, info->name, kNameMax)
      .add_u32(ACFG_CHKPT_TLV_FLAGS, info->flags)
      .add_text(ACFG_CHKPT_TLV_TEXT20, info->text20, kTextMax);
  if (text27) msg.add_text(ACFG_CHKPT_TLV_TEXT27, info->text27, kTextMax);
  // No add is checked on its own, because the builder keeps the first failure and send() returns
  // it without sending.
  return msg.send(handle, ACFG_CHKPT_SAP, ACFG_OPC_CHKPT_CREATE, arg, nullptr);
}

uint32_t acfg_send_chkpoint_create_cfgfile_req(struct msg_handle *handle,
                                               const acfg_chkpoint_cfgfile_info *info, void *arg) {
  using acfg::chkpt_text_fits;
  if (!handle || !info || !arg) return ACFG_E_BAD_MESSAGE;
  const bool text27 = wants_text27(info->flags);
  if (!chkpt_text_fits(info->name, kNameMax, false) ||
      !chkpt_text_fits(info->cfgfile, kCfgfileMax, false) ||
      (text27 && !chkpt_text_fits(info->text27, kTextMax, false))) {
    return ACFG_E_INVALID;
  }
  acfg::PyldMsgBuilder msg;
  msg.add_u32(ACFG_CHKPT_TLV_LEAD, ACFG_CHKPT_LEAD_VALUE)
      .add_u32(ACFG_CHKPT_TLV_REQUEST,
               text27 ? ACFG_CHKPT_REQ_CREATE_CFGFILE_TEXT27 : ACFG_CHKPT_REQ_CREATE_CFGFILE)
      .add_text(ACFG_CHKPT_TLV_CFGFILE, info->cfgfile, kCfgfileMax)
      .add_u32(ACFG_CHKPT_TLV_FIXED22, ACFG_CHKPT_FIXED22_VALUE)
      .add_text(ACFG_CHKPT_TLV_NAME, info->name, kNameMax)
      .add_u32(ACFG_CHKPT_TLV_FLAGS, info->flags);
  if (text27) msg.add_text(ACFG_CHKPT_TLV_TEXT27, info->text27, kTextMax);
  return msg.send(handle, ACFG_CHKPT_SAP, ACFG_OPC_CHKPT_CREATE_CFGFILE, arg, nullptr);
}

uint32_t acfg_send_chkpoint_delete_req(struct msg_handle *handle, const char *name,
                                       const uint32_t *id, void *arg) {
  if (!handle || !arg) return ACFG_E_INVALID;
  // An id of 0 is refused here; the reply parser likewise leaves 0 when no id was received.
  if (!acfg::chkpt_text_fits(name, kNameMax, false) || !id || *id == 0) return ACFG_E_INVALID;
  acfg::PyldMsgBuilder msg;
  msg.add_u32(ACFG_CHKPT_TLV_LEAD, ACFG_CHKPT_LEAD_VALUE)
      .add_u32(ACFG_CHKPT_TLV_REQUEST, ACFG_CHKPT_REQ_DELETE)
      .add_u32(ACFG_CHKPT_TLV_ID, *id)
      .add_text(ACFG_CHKPT_TLV_NAME, name, kNameMax)
      .add_u32(ACFG_CHKPT_TLV_FLAGS, ACFG_CHKPT_DELETE_FLAGS);
  return msg.send(handle, ACFG_CHKPT_SAP, ACFG_OPC_CHKPT_DELETE, arg, nullptr);
}

uint32_t acfg_parse_chkpoint_create_del_reply(const struct msg *reply, uint32_t *id) {
  if (!id) return ACFG_E_INVALID;
  *id = 0;
  acfg::PyldMsgReader reader(reply);
  if (const uint32_t status = reader.status()) return status;
  uint32_t peer_status = 0;
  // Any non-zero status from next() ends the loop, and the values read until then stand.
  for (acfg::PyldRecord record; reader.next(&record) == 0;) {
    // Other record types are skipped and order does not matter; if a type repeats, its last record
    // wins.
    if (record.type != ACFG_CHKPT_TLV_STATUS && record.type != ACFG_CHKPT_TLV_ID) continue;
    uint32_t word;
    // A value under 4 bytes voids the reply, including an id taken from an earlier record.
    if (!record.word(&word)) {
      *id = 0;
      return ACFG_E_INVALID;
    }
    (record.type == ACFG_CHKPT_TLV_STATUS ? peer_status : *id) = word;
  }
  // Without a status record this is 0. Records id 7 and status 0 give *id = 7 and return 0; a
  // non-zero peer status does not clear *id.
  return peer_status;
}
