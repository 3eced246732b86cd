// Checkpoint peer for the end-to-end tests: a process at the checkpoint SAP that keeps
// checkpoints by name, decodes each request with the library's codec and framing, and
// answers it over the transport.
//
// Usage: chkpt_peer CLIENT_SAP
// Once bound it tells CLIENT_SAP so (kReady), then serves requests until kStop. It exits
// with kExitSetUp when it cannot bind or report ready, kExitBadRequest for a request it
// cannot decode and kExitIdle when none comes.
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "acfg/chkpt.h"
#include "chkpt/chkpt_peer.h"
#include "chkpt/pyld_msg.h"
#include "platform/msg.h"
#include "support/msg_ptr.h"

namespace {

using namespace chkpt_peer;

using acfg_test::MsgPtr;

// What the peer reads from a TLV request.
struct Request {
  uint32_t code = 0;
  uint32_t id = 0;
  std::string name;
};

bool decode(const msg_t *m, Request *request) {
  const uint32_t code = acfg_csm_parse_rbk_chkpt_message(m);
  if (code != ACFG_CHKPT_REQ_CREATE && code != ACFG_CHKPT_REQ_CREATE_TEXT27 &&
      code != ACFG_CHKPT_REQ_CREATE_CFGFILE && code != ACFG_CHKPT_REQ_CREATE_CFGFILE_TEXT27 &&
      code != ACFG_CHKPT_REQ_DELETE) {
    return false;
  }
  request->code = code;
  acfg::PyldMsgReader reader(m);
  for (acfg::PyldRecord record; reader.next(&record) == 0;) {
    if (record.type == ACFG_CHKPT_TLV_NAME) {
      const auto *text = static_cast<const char *>(record.value);
      request->name.assign(text, strnlen(text, record.length));
    } else if (record.type == ACFG_CHKPT_TLV_ID && !record.word(&request->id)) {
      return false;
    }
  }
  return reader.status() == 0 && !request->name.empty();
}

class Peer {
 public:
  explicit Peer(msg_handle_t *handle) : handle_(handle) {}

  // Answers one request; false when it cannot be decoded.
  bool serve(const msg_t *m) {
    if (msg_opcode_get(m) == ACFG_OPC_ROLLBACK) return rollback(m);
    Request request;
    if (!decode(m, &request)) return false;
    acfg::PyldMsgBuilder reply;
    if (request.code == ACFG_CHKPT_REQ_DELETE) {
      const auto found = checkpoints_.find(request.name);
      const bool known = found != checkpoints_.end() && found->second == request.id;
      if (known) checkpoints_.erase(found);
      reply.add_u32(ACFG_CHKPT_TLV_STATUS, known ? 0 : kNoSuchCheckpoint)
          .add_u32(ACFG_CHKPT_TLV_ID, request.id);
    } else if (checkpoints_.count(request.name)) {
      reply.add_u32(ACFG_CHKPT_TLV_STATUS, kCheckpointExists);
    } else {
      checkpoints_[request.name] = next_id_;
      reply.add_u32(ACFG_CHKPT_TLV_ID, next_id_++).add_u32(ACFG_CHKPT_TLV_STATUS, 0);
    }
    return reply.send(handle_, 0, 0, nullptr, m) == 0;
  }

 private:
  // A rollback names its checkpoint in its first string; the reply is status and id.
  bool rollback(const msg_t *m) {
    acfg_rollback_info info;
    if (msg_payload_size(m) != sizeof info) return false;
    std::memcpy(&info, msg_payload_get(m), sizeof info);
    const auto found = checkpoints_.find(std::string(info.first, strnlen(info.first, 32)));
    const bool known = found != checkpoints_.end();
    const uint32_t words[2] = {htonl(known ? 0 : kNoSuchCheckpoint),
                               htonl(known ? found->second : 0)};
    return msg_send(handle_, 0, 0, 0, words, sizeof words, nullptr, m, nullptr) == 0;
  }

  msg_handle_t *handle_;
  std::map<std::string, uint32_t> checkpoints_;
  uint32_t next_id_ = kFirstId;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: chkpt_peer CLIENT_SAP\n");
    return kExitSetUp;
  }
  const auto client_sap = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  msg_handle_t *handle = msg_open(ACFG_CHKPT_SAP);
  if (!handle) {
    std::perror("chkpt_peer: msg_open");
    return kExitSetUp;
  }
  int exit_status = kExitIdle;
  if (msg_send(handle, MSG_NODE_LOCAL, client_sap, kReady, nullptr, 0, nullptr, nullptr, nullptr) !=
      0) {
    std::perror("chkpt_peer: ready");
    exit_status = kExitSetUp;
  } else {
    Peer peer(handle);
    while (MsgPtr m{msg_recv(handle, kIdleMs)}) {
      if (msg_opcode_get(m.get()) == kStop) {
        exit_status = acfg_csm_send_response(handle, m.get(), 0) == 0 ? 0 : kExitBadRequest;
        break;
      }
      if (!peer.serve(m.get())) {
        std::fprintf(stderr, "chkpt_peer: cannot answer a request of opcode %u\n",
                     msg_opcode_get(m.get()));
        exit_status = kExitBadRequest;
        break;
      }
    }
  }
  msg_close(handle);
  return exit_status;
}
