/*
 * Turns a decoded response into the tool's own Response by copying, element by element, its texts
 * into strings and its messages into byte vectors. from_decoded() builds each element through
 * element_of(), which in turn uses interface_of() for the interface entries. The sap comes from
 * the caller and is set on the response and on every element. Elements and dependencies come out
 * in the reverse of their decoded order; keys, key strings and interfaces keep theirs.
 */
#include "adapter.h"

#include <algorithm>

namespace acfgctl {
namespace {

// The length decides where the text ends, so a NUL inside it is kept. Null gives an empty string.
std::string text_of(const char *text, uint32_t length) {
  return text ? std::string(text, length) : std::string();
}

std::vector<uint8_t> bytes_of(const void *data, uint32_t size) {
  const auto *bytes = static_cast<const uint8_t *>(data);
  return data ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

InterfaceEntry interface_of(const acfg_rsp_intf &intf) {
  InterfaceEntry entry;
  entry.ifindex = intf.ifindex;
  if (intf.kind == ACFG_RSP_INTF_TEXT)
    entry.text = text_of(static_cast<const char *>(intf.data), intf.size);
  else  // a command message, or none where the service had no valid one: zero bytes
    entry.message =
        intf.kind == ACFG_RSP_INTF_MSG ? bytes_of(intf.data, intf.size) : std::vector<uint8_t>();
  return entry;
}

Element element_of(const acfg_rsp_elem &e, uint32_t sap) {
  Element element;
  element.sap = sap;
  element.ref = {e.uuid, e.elem_id};
  element.elem_arg = e.elem_arg;
  element.flags = e.flags;
  element.is_tlv = e.is_tlv;
  // Testing before the decrement keeps the unsigned index from wrapping: a count of 3 visits 2, 1,
  // 0, and a count of 0 visits nothing.
  for (uint32_t i = e.dep_count; i-- > 0;)
    element.deps.push_back(
        {{e.deps[i].dep_uuid, e.deps[i].dep_elem_id}, e.deps[i].conditional != 0});
  element.text = text_of(e.text, e.text_len);
  if (e.saved_msg) element.message = bytes_of(e.saved_msg, e.saved_msg_len);
  for (uint32_t i = 0; i < e.key_count; ++i)
    element.keys.push_back({text_of(e.keys[i].key, e.keys[i].key_len), e.keys[i].id,
                            text_of(e.keys[i].lines, e.keys[i].lines_len)});
  for (uint32_t i = 0; i < e.keystr_count; ++i)
    element.key_strings.push_back({text_of(e.keystrs[i].key, e.keystrs[i].key_len),
                                   text_of(e.keystrs[i].text, e.keystrs[i].text_len)});
  for (uint32_t i = 0; i < e.intf_count; ++i)
    element.interfaces.push_back(interface_of(e.intfs[i]));
  return element;
}

}  // namespace

Response from_decoded(const acfg_rsp_decoded &decoded, uint32_t sap) {
  Response response;
  response.sap = sap;
  response.status = decoded.status;
  for (uint32_t i = decoded.elem_count; i-- > 0;)
    response.elements.push_back(element_of(decoded.elems[i], sap));
  return response;
}

}  // namespace acfgctl
