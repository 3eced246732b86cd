// Every request accessor on an arbitrary payload of arbitrary size.
#include <cstdint>
#include <cstdlib>

#include "acfg/request.h"
#include "platform/msg.h"
#include "platform/vsan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Larger inputs are skipped because they exceed the transport's payload limit.
  if (size > MSG_PAYLOAD_MAX) return 0;
  msg_t *msg = msg_create(ACFG_OPC_REQUEST, 1, data, static_cast<uint32_t>(size));
  if (msg == nullptr) return 0;
  // Results are folded into sink so that the calls have a use.
  uint32_t sink = acfg_comp_id_get(msg) ^ acfg_sap_get(msg) ^ acfg_cfg_type_get(msg) ^
                  acfg_cfg_display_type_get(msg) ^ acfg_cfg_display_subtype_get(msg) ^
                  acfg_req_cfg_display_subtype_get(msg) ^ acfg_qel_execution_filter_mode_get(msg) ^
                  acfg_req_is_excl_provision(msg) ^ acfg_gen_is_per_vsan(msg) ^
                  acfg_gen_is_per_vlan(msg) ^ acfg_is_sap_excluded(msg, 40);
  uint8_t property = 0;
  acfg_req_is_property_set(msg, 0xFFFFFFFFu, &property);
  vsan_set_t vsans;
  acfg_req_vsan_list_get(msg, &vsans);
  acfg_vlan_bmp vlans;
  acfg_req_vlan_list_get(msg, &vlans);
  acfg_ifindex_list list;
  acfg_req_ifindex_list_get(msg, &list);
  sink ^= acfg_is_ifindex_present(&list, 5);
  // The index array belongs to the caller, so it is freed here, after its last use in the lookup
  // above.
  std::free(list.ifindexes);
  // One buffer serves the three text getters in turn, sized for the larger of 200 and 128 bytes.
  char text[200 > 128 ? 200 : 128];
  acfg_req_profile_name_get(msg, text);
  acfg_req_plist_name_get(msg, text);
  acfg_req_get_vtyname(msg, text);
  msg_free(msg);
  // Masking with 0 makes the result 0 whatever the accessors returned, as libFuzzer expects, while
  // still using sink.
  return static_cast<int>(sink & 0u);
}
