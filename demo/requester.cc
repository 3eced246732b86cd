// A requester: asks the sample service for its running configuration with a generation
// request that carries a few filters, as a configuration manager does.
#include <acfg/acfg.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "demo.h"
#include "platform/msg.h"
#include "platform/vsan.h"
#include "response_print.h"

namespace {

// A request payload with room for n interface indexes, as one block of u32 words.
class RequestPayload {
 public:
  explicit RequestPayload(size_t ifindexes) : words_((ACFG_REQ_FIXED_SIZE / 4) + ifindexes, 0) {}
  acfg_req_payload *operator->() { return reinterpret_cast<acfg_req_payload *>(words_.data()); }
  const void *data() const { return words_.data(); }
  uint32_t size() const { return static_cast<uint32_t>(words_.size() * sizeof(uint32_t)); }

 private:
  std::vector<uint32_t> words_;
};

void set_vlan(acfg_req_payload *p, unsigned vlan) {
  p->vlan_bits[vlan / 8] = static_cast<uint8_t>(p->vlan_bits[vlan / 8] | (0x80u >> (vlan % 8)));
}

void copy_text(char *field, size_t size, const char *text) {
  std::snprintf(field, size, "%s", text);
}

RequestPayload running_config_request() {
  const uint32_t ifindexes[] = {0x1A001000u, 0x1A002000u};
  RequestPayload r(std::size(ifindexes));
  r->reply_sap = DEMO_REQUESTER_SAP;
  r->cfg_type = 1;
  r->display_type = 1;
  auto *vsans = reinterpret_cast<vsan_set_t *>(r->vsan_set);
  vsan_set_init(vsans);
  for (uint32_t vsan : {1u, 10u}) vsan_set_add(vsans, vsan);
  r->vlan_bmp_len = ACFG_VLAN_BMP_SIZE;
  for (unsigned vlan : {1u, 100u, 200u}) set_vlan(r.operator->(), vlan);
  r->ifindex_count = static_cast<int32_t>(std::size(ifindexes));
  std::memcpy(r->ifindexes(), ifindexes, sizeof ifindexes);
  r->excl_saps[0] = 150;  // snmp_agent
  r->excl_saps[1] = 160;  // syslog
  r->excl_sap_count = 2;
  copy_text(r->profile_name, sizeof r->profile_name, "default");
  copy_text(r->cmdline, sizeof r->cmdline, "show running-config");
  copy_text(r->vty_name, ACFG_REQ_VTY_NAME_MAX, "pts/0");
  return r;
}

// Sends the request, waiting up to five seconds for the service to open its SAP.
int send_when_listening(msg_handle_t *handle, const RequestPayload &request) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (msg_send(handle, MSG_NODE_LOCAL, DEMO_SERVICE_SAP, ACFG_OPC_REQUEST, request.data(),
                 request.size(), nullptr, nullptr, nullptr) == 0)
      return 0;
    if (msg_errno_get(handle) != ECONNREFUSED) break;
    const timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return -1;
}

}  // namespace

int main() {
  msg_handle_t *handle = msg_open(DEMO_REQUESTER_SAP);
  if (handle == nullptr) {
    std::fprintf(stderr, "requester: cannot open SAP %u: %s\n", DEMO_REQUESTER_SAP,
                 std::strerror(errno));
    return 1;
  }
  const RequestPayload request = running_config_request();
  if (send_when_listening(handle, request) != 0) {
    std::fprintf(stderr, "requester: send failed: %s\n", std::strerror(msg_errno_get(handle)));
    msg_close(handle);
    return 1;
  }
  acfg_rsp_reasm reasm;
  acfg_rsp_reasm_init(&reasm, 0);
  unsigned chunks = 0;
  uint32_t status = response_receive(handle, 5000, &reasm, &chunks);
  // Printed once the answer is in: the service has printed all it has to say about the
  // request by then, so the two programs' lines never mix.
  std::printf("requester: sent a generation request of %u bytes to SAP %u\n", request.size(),
              DEMO_SERVICE_SAP);
  if (status == ACFG_OK)
    status = response_print(&reasm, chunks);
  else
    std::printf("requester: no answer: %s\n", acfg_status_str(status));
  acfg_rsp_reasm_cleanup(&reasm);
  msg_close(handle);
  return status == ACFG_OK ? 0 : 1;
}
