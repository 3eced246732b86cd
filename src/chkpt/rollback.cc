// Rollback requests and the decoding of their replies.
//
// Plain-word replies, 32-bit words:
//   rollback reply  +0 status (network order)  +4 value (network order)
//   files reply     +0 status (network order)  +4 value (network order)  +8 word as received
#include <arpa/inet.h>

#include <cstring>

#include "acfg/chkpt.h"
#include "chkpt/pyld_msg.h"

namespace {

// Each limit serves twice in the cfgfile request, in the check and in add_text, so one constant
// keeps the two in step.
constexpr size_t kNameMax = 63;
constexpr size_t kCfgfileMax = 127;
// The cfgfile request's flag test reads the byte at this offset, which lies inside name.
constexpr size_t kCfgfileFlagByte = 32;

// Sends a caller's record as it is.
uint32_t send_record(msg_handle_t *handle, uint32_t opcode, const void *record, uint32_t size,
                     void *arg) {
  // No field is converted here, so a byte-order change has to be made in the record beforehand, as
  // the by-file request does for its flag.
  const int sent = msg_send(handle, ACFG_CHKPT_NODE, ACFG_CHKPT_SAP, opcode, record, size, arg,
                            nullptr, nullptr);
  if (sent == -1) return ACFG_E_SEND;
  return 0;
}

// Words of a plain-word reply: 0 with count words copied out when the payload holds them.
uint32_t reply_words(const msg_t *reply, uint32_t *words, size_t count) {
  const void *payload = msg_payload_get(reply);
  // Two words need 8 bytes and three need 12; a longer payload passes and its tail is ignored.
  // Copying with memcpy puts no alignment demand on the payload.
  if (!payload || msg_payload_size(reply) < count * sizeof *words) return ACFG_E_INVALID;
  std::memcpy(words, payload, count * sizeof *words);
  return 0;
}

// The common part of the two plain-word parsers: status and value, value 0 on failure.
uint32_t parse_status_value(const msg_t *reply, uint32_t *value, uint32_t *words, size_t count) {
  uint32_t status = reply_words(reply, words, count);
  // words is filled only when reply_words() returned 0, so these tests keep uninitialised words
  // from being read. A reply of 0 and htonl(7) gives status 0 and value 7; one of htonl(5) and
  // htonl(7) gives status 5 and value 0.
  if (status == 0) status = ntohl(words[0]);
  *value = status == 0 ? ntohl(words[1]) : 0;
  return status;
}

}  // namespace

uint32_t acfg_send_rollback_req(struct msg_handle *handle, const acfg_rollback_info *info,
                                void *arg) {
  if (!handle || !arg || !info || info->first[0] == '\0') return ACFG_E_INVALID;
  // second is required only when its flag is set; without the flag an empty one passes.
  if ((info->flags & ACFG_ROLLBACK_FLAG_SECOND) && info->second[0] == '\0') return ACFG_E_INVALID;
  if (info->value == 0) return ACFG_E_INVALID;
  return send_record(handle, ACFG_OPC_ROLLBACK, info, sizeof *info, arg);
}

uint32_t acfg_send_rollback_files_req(struct msg_handle *handle,
                                      const acfg_rollback_files_info *info, void *arg) {
  if (!handle || !arg || !info) return ACFG_E_INVALID;
  if (info->first[0] == '\0' || info->second[0] == '\0' || info->third[0] == '\0') {
    return ACFG_E_INVALID;
  }
  return send_record(handle, ACFG_OPC_ROLLBACK_FILES, info, sizeof *info, arg);
}

uint32_t acfg_send_rollback_by_file_req(struct msg_handle *handle, acfg_rollback_by_file_info *info,
                                        void *arg) {
  if (!handle || !info || !arg) return ACFG_E_INVALID;
  if (info->first[0] == '\0' || info->path1[0] == '\0' || info->path2[0] == '\0') {
    return ACFG_E_INVALID;
  }
  if ((info->flags & ACFG_ROLLBACK_FLAG_PATH3) && info->path3[0] == '\0') return ACFG_E_INVALID;
  // The bit goes into the caller's own record, hence the non-const pointer, and stays set after
  // the call; a repeated send changes nothing more. Setting it after the checks leaves a refused
  // record as it was.
  info->flags |= htonl(ACFG_ROLLBACK_FLAG_BY_FILE);
  return send_record(handle, ACFG_OPC_ROLLBACK_BY_FILE, info, sizeof *info, arg);
}

uint32_t acfg_send_rollback_cfgfile_req(struct msg_handle *handle,
                                        const acfg_rollback_cfgfile_info *info, void *arg) {
  using acfg::chkpt_text_fits;
  // A null argument gives ACFG_E_BAD_MESSAGE here, where the other senders return ACFG_E_INVALID.
  if (!handle || !info || !arg) return ACFG_E_BAD_MESSAGE;
  if (!chkpt_text_fits(info->name, kNameMax, false) ||
      !chkpt_text_fits(info->cfgfile, kCfgfileMax, false) ||
      ((info->flags & ACFG_ROLLBACK_FLAG_CFGFILE) && info->name[kCfgfileFlagByte] == '\0')) {
    return ACFG_E_INVALID;
  }
  acfg::PyldMsgBuilder msg;
  msg.add_u32(ACFG_CHKPT_TLV_LEAD, ACFG_CHKPT_LEAD_VALUE)
      .add_u32(ACFG_CHKPT_TLV_REQUEST, ACFG_CHKPT_REQ_ROLLBACK_CFGFILE)
      .add_text(ACFG_CHKPT_TLV_CFGFILE, info->cfgfile, kCfgfileMax)
      .add_text(ACFG_CHKPT_TLV_NAME, info->name, kNameMax)
      .add_u32(ACFG_CHKPT_TLV_FIXED16, ACFG_CHKPT_FIXED16_VALUE)
      .add_u32(ACFG_CHKPT_TLV_FIXED6, ACFG_CHKPT_FIXED6_VALUE)
      .add_u32(ACFG_CHKPT_TLV_VALUE31, info->value31)
      .add_u32(ACFG_CHKPT_TLV_VALUE5, info->value5)
      .add_u32(ACFG_CHKPT_TLV_FLAGS, info->flags);
  return msg.send(handle, ACFG_CHKPT_SAP, ACFG_OPC_ROLLBACK_CFGFILE, arg, nullptr);
}

uint32_t acfg_parse_rollback_reply(const struct msg *reply, uint32_t *value) {
  if (!value) return ACFG_E_INVALID;
  uint32_t words[2];
  return parse_status_value(reply, value, words, 2);
}

uint32_t acfg_parse_rollback_files_reply(const struct msg *reply, uint32_t *value,
                                         uint32_t *second) {
  if (!value) return ACFG_E_INVALID;
  if (!second) {
    *value = 0;
    return ACFG_E_INVALID;
  }
  // All three words must be present: a reply of 8 bytes is refused although it has room for status
  // and value.
  uint32_t words[3];
  const uint32_t status = parse_status_value(reply, value, words, 3);
  // On failure second keeps what the caller had in it, unlike value, which becomes 0.
  if (status == 0) *second = words[2];
  return status;
}

// The return tells whether the reply could be read, while the replier's own status goes to
// *status. A caller has to check both, since 0 can come back with a non-zero *status.
uint32_t acfg_parse_rollback_cfgfile_reply(const struct msg *reply, uint32_t *status) {
  if (!status) return ACFG_E_INVALID;
  *status = 0;
  acfg::PyldMsgReader reader(reply);
  if (const uint32_t opened = reader.status()) return opened;
  for (acfg::PyldRecord record; reader.next(&record) == 0;) {
    // The scan goes on after a status record, so a later one overwrites an earlier one.
    if (record.type != ACFG_CHKPT_TLV_STATUS) continue;
    if (!record.word(status)) {
      *status = 0;
      return ACFG_E_INVALID;
    }
  }
  return 0;
}
