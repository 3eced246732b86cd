// acfgctl's own picture of a running configuration: the elements that services sent, as
// plain values that the printers and the ordering read. It is filled from the library's
// decoded response records, so nothing here depends on how the wire looks.
#ifndef ACFGCTL_MODEL_H
#define ACFGCTL_MODEL_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace acfgctl {

// An element is named by the component that owns it and its number within the component.
struct ElementRef {
  uint32_t uuid = 0;
  uint32_t elem_id = 0;
  auto operator<=>(const ElementRef &) const = default;
};

struct Dependency {
  ElementRef target;
  bool conditional = false;
};

// A keyed section opened by one line (key_table): its numeric scope and its body. For a
// plain key the body repeats the line itself.
struct Key {
  std::string line;
  uint32_t id = 0;
  std::string lines;
};

// Text gathered under a key line (keystr_table).
struct KeyString {
  std::string line;
  std::string text;
};

// One per-interface entry (id_table): configuration text, or a command message that the
// service left for the requester to render.
struct InterfaceEntry {
  uint32_t ifindex = 0;
  std::string text;
  std::optional<std::vector<uint8_t>> message;
};

struct Element {
  uint32_t sap = 0;  // service that sent the element
  ElementRef ref;
  uint32_t elem_arg = 0;
  uint32_t flags = 0;
  uint32_t is_tlv = 0;
  std::vector<Dependency> deps;
  std::string text;
  std::optional<std::vector<uint8_t>> message;  // saved command message
  std::vector<Key> keys;
  std::vector<KeyString> key_strings;
  std::vector<InterfaceEntry> interfaces;
};

// The answer of one service: its response status and its elements, in the order in which
// the service created them.
struct Response {
  uint32_t sap = 0;
  uint32_t status = 0;
  std::vector<Element> elements;
};

}  // namespace acfgctl

#endif
