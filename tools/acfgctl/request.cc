/*
 * Packs the filters into one contiguous byte payload: a fixed record, then a variable tail of
 * interface indexes. The record is zeroed first and filled field by field, with lists and texts
 * cut to their room instead of refused. Both counts in the record are taken after cutting, so a
 * reader can trust them to match what was copied.
 */
#include "request.h"

#include <algorithm>
#include <cstring>

#include "acfg/request.h"
#include "platform/vsan.h"

namespace acfgctl {
namespace {

// Bounded and always terminated: a text longer than the room is cut.
void copy_text(char *field, std::size_t room, const std::string &text) {
  // One byte is kept for the terminator, so room must be at least 1; at 0 the subtraction would
  // wrap.
  std::size_t n = std::min(text.size(), room - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Bits run from the most significant down: VLAN 10 sets 0x20 in byte 1.
void set_vlan(uint8_t *bits, uint32_t vlan) {
  bits[vlan / 8] |= static_cast<uint8_t>(0x80u >> (vlan % 8));
}

}  // namespace

std::vector<uint8_t> build_request(const Filters &filters, uint32_t reply_sap,
                                   uint32_t service_sap) {
  acfg_req_payload fixed;
  // The record is later copied out as raw bytes, so padding and unused array entries must not
  // carry stack contents.
  std::memset(&fixed, 0, sizeof fixed);
  fixed.reply_sap = reply_sap;
  fixed.sap = service_sap;

  vsan_set_t vsans;
  vsan_set_init(&vsans);
  // An empty list sets just the marker bit, not one bit for each VSAN; the VLAN map below works
  // the same way.
  if (filters.vsans.empty()) vsan_set_add(&vsans, ACFG_REQ_ALL_VSANS_BIT);
  for (uint32_t vsan : filters.vsans) vsan_set_add(&vsans, vsan);
  static_assert(sizeof vsans.bytes == sizeof fixed.vsan_set);
  std::memcpy(fixed.vsan_set, vsans.bytes, sizeof fixed.vsan_set);

  fixed.vlan_bmp_len = ACFG_VLAN_BMP_SIZE;
  if (filters.vlans.empty()) set_vlan(fixed.vlan_bits, ACFG_REQ_ALL_VLANS_BIT);
  for (uint32_t vlan : filters.vlans) set_vlan(fixed.vlan_bits, vlan);

  fixed.properties = filters.properties;
  fixed.filter_mode = filters.filter_mode;
  fixed.cfg_type = filters.cfg_type;
  fixed.display_type = filters.display_type;
  fixed.display_subtype = filters.display_subtype;
  fixed.excl_provision = filters.exclude_provisioning ? 1 : 0;
  fixed.comp_id = filters.comp_id;

  std::size_t excluded = std::min(filters.excluded_saps.size(), max_excluded_saps);
  std::copy_n(filters.excluded_saps.begin(), excluded, fixed.excl_saps);
  fixed.excl_sap_count = static_cast<uint32_t>(excluded);

  copy_text(fixed.startup_dir, sizeof fixed.startup_dir, filters.startup_dir);
  copy_text(fixed.profile_name, sizeof fixed.profile_name, filters.profile);
  copy_text(fixed.plist_name, sizeof fixed.plist_name, filters.prefix_list);
  copy_text(fixed.cmdline, sizeof fixed.cmdline, filters.cmdline);
  // The terminal line's name and its terminator must fit in the field's first 200 bytes.
  copy_text(fixed.vty_name, ACFG_REQ_VTY_NAME_MAX, filters.vty);

  std::size_t ifindexes = std::min(filters.ifindexes.size(), max_ifindexes);
  fixed.ifindex_count = static_cast<int32_t>(ifindexes);

  // The tail takes four bytes for each index, in host byte order: three indexes add 12 bytes after
  // the fixed part.
  std::vector<uint8_t> payload(ACFG_REQ_FIXED_SIZE + ifindexes * sizeof(uint32_t));
  std::memcpy(payload.data(), &fixed, ACFG_REQ_FIXED_SIZE);
  auto *indexes = reinterpret_cast<const uint8_t *>(filters.ifindexes.data());
  std::copy_n(indexes, ifindexes * sizeof(uint32_t), payload.begin() + ACFG_REQ_FIXED_SIZE);
  return payload;
}

}  // namespace acfgctl
