// Accessors of the generation request. Every read goes through RequestView, so a payload
// shorter than its layout is never read past.
#include "acfg/request.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/vsan.h"
#include "service/request_view.h"
#include "util/unaligned.h"

namespace acfg {
namespace {

// Copies the bytes of field to dst; a field with no bytes has no data pointer to copy from.
void copy_bytes(void *dst, std::span<const unsigned char> field) {
  if (!field.empty()) std::memcpy(dst, field.data(), field.size());
}

// Fills the dst_size bytes of dst with the text of field up to its terminator, at most
// dst_size - 1 characters, and NULs after it, so that dst is always terminated.
char *copy_text(std::span<const unsigned char> field, char *dst, size_t dst_size) {
  if (dst == nullptr) return dst;
  const std::span<const unsigned char> text = field.first(std::min(field.size(), dst_size - 1));
  const auto end = std::find(text.begin(), text.end(), '\0');
  const auto length = static_cast<size_t>(end - text.begin());
  copy_bytes(dst, text.first(length));
  std::memset(dst + length, 0, dst_size - length);
  return dst;
}

// The request's VSAN set; the part a short payload lacks is empty.
vsan_set_t request_vsan_set(const RequestView &view) {
  vsan_set_t set{};
  copy_bytes(set.bytes, ACFG_REQ_BYTES(view, vsan_set));
  return set;
}

}  // namespace
}  // namespace acfg

using acfg::RequestView;

uint32_t acfg_comp_id_get(const struct msg *msg) {
  return ACFG_REQ_SCALAR(RequestView(msg), comp_id);
}

uint32_t acfg_sap_get(const struct msg *msg) {
  return ACFG_REQ_SCALAR(RequestView(msg), sap);
}

int32_t acfg_cfg_type_get(const struct msg *msg) {
  return ACFG_REQ_SCALAR(RequestView(msg), cfg_type);
}

uint32_t acfg_cfg_display_type_get(const struct msg *msg) {
  return ACFG_REQ_SCALAR(RequestView(msg), display_type);
}

uint32_t acfg_cfg_display_subtype_get(const struct msg *msg) {
  return ACFG_REQ_SCALAR(RequestView(msg), display_subtype);
}

uint32_t acfg_req_cfg_display_subtype_get(const struct msg *msg) {
  return acfg_cfg_display_subtype_get(msg);
}

uint32_t acfg_qel_execution_filter_mode_get(const struct msg *msg) {
  return ACFG_REQ_SCALAR(RequestView(msg), filter_mode);
}

uint8_t acfg_req_is_excl_provision(const struct msg *msg) {
  return ACFG_REQ_SCALAR(RequestView(msg), excl_provision);
}

int32_t acfg_req_is_property_set(const struct msg *msg, uint32_t mask, uint8_t *out) {
  if (out != nullptr) *out = (ACFG_REQ_SCALAR(RequestView(msg), properties) & mask) != 0;
  return 0;
}

int32_t acfg_is_sap_excluded(const struct msg *msg, uint32_t sap) {
  const RequestView view(msg);
  const std::span<const unsigned char> entries = ACFG_REQ_BYTES(view, excl_saps);
  const size_t count =
      std::min<size_t>(ACFG_REQ_SCALAR(view, excl_sap_count), entries.size() / sizeof(uint32_t));
  for (size_t i = 0; i < count; ++i)
    if (acfg::unaligned::load(entries.data(), i * sizeof(uint32_t)) == sap) return 1;
  return 0;
}

int32_t acfg_gen_is_per_vsan(const struct msg *msg) {
  const vsan_set_t set = acfg::request_vsan_set(RequestView(msg));
  return vsan_set_test(&set, ACFG_REQ_ALL_VSANS_BIT) != 0 ? 0 : 1;
}

int acfg_req_vsan_list_get(const struct msg *msg, struct vsan_set *set) {
  const vsan_set_t requested = acfg::request_vsan_set(RequestView(msg));
  vsan_set_init(set);
  return vsan_set_copy(set, &requested);
}

int32_t acfg_gen_is_per_vlan(const struct msg *msg) {
  const RequestView view(msg);
  const std::span<const unsigned char> bits = ACFG_REQ_BYTES(view, vlan_bits);
  constexpr size_t kByte = ACFG_REQ_ALL_VLANS_BIT / 8;
  constexpr unsigned kMask = 0x80u >> (ACFG_REQ_ALL_VLANS_BIT % 8);
  return bits.size() > kByte && (bits[kByte] & kMask) != 0 ? 0 : 1;
}

void acfg_req_vlan_list_get(const struct msg *msg, acfg_vlan_bmp *bmp) {
  if (bmp == nullptr) return;
  const RequestView view(msg);
  bmp->len = ACFG_VLAN_BMP_SIZE;
  std::memset(bmp->bits, 0, sizeof bmp->bits);
  acfg::copy_bytes(bmp->bits, ACFG_REQ_BYTES(view, vlan_bits));
}

void acfg_req_ifindex_list_get(const struct msg *msg, acfg_ifindex_list *list) {
  if (list == nullptr) return;
  const RequestView view(msg);
  const int32_t count = ACFG_REQ_SCALAR(view, ifindex_count);
  list->ifindexes = nullptr;
  list->count = count;
  if (count <= 0) return;
  // Everything after the fixed part; a count that promises more is cut to what is there.
  const std::span<const unsigned char> tail = view.bytes(ACFG_REQ_FIXED_SIZE, SIZE_MAX);
  const size_t entries =
      std::min<size_t>(static_cast<size_t>(count), tail.size() / sizeof(uint32_t));
  list->count = static_cast<int32_t>(entries);
  if (entries == 0) return;
  auto *copy = static_cast<uint32_t *>(std::calloc(entries, sizeof(uint32_t)));
  if (copy == nullptr) {
    list->count = 0;  // no array: nothing may be looked up in it
    return;
  }
  acfg::copy_bytes(copy, tail.first(entries * sizeof(uint32_t)));
  list->ifindexes = copy;
}

int32_t acfg_is_ifindex_present(const acfg_ifindex_list *list, uint32_t ifindex) {
  if (list == nullptr || list->ifindexes == nullptr) return 0;
  for (int32_t i = 0; i < list->count; ++i)
    if (list->ifindexes[i] == ifindex) return 1;
  return 0;
}

char *acfg_req_profile_name_get(const struct msg *msg, char *dst) {
  const RequestView view(msg);
  return acfg::copy_text(ACFG_REQ_BYTES(view, profile_name), dst,
                         sizeof(acfg_req_payload::profile_name));
}

char *acfg_req_plist_name_get(const struct msg *msg, char *dst) {
  const RequestView view(msg);
  return acfg::copy_text(ACFG_REQ_BYTES(view, plist_name), dst,
                         sizeof(acfg_req_payload::plist_name));
}

char *acfg_req_get_vtyname(const struct msg *msg, char *dst) {
  const RequestView view(msg);
  return acfg::copy_text(ACFG_REQ_BYTES(view, vty_name), dst, ACFG_REQ_VTY_NAME_MAX);
}

int32_t acfg_pinfo_cfg_type_get(const acfg_pinfo *pinfo) {
  if (pinfo == nullptr) return 1;
  const uint32_t flags = acfg::unaligned::load(pinfo, ACFG_PINFO_FLAGS_OFFSET);
  return (flags & ACFG_PINFO_CFG_TYPE2) != 0 ? 2 : 1;
}
