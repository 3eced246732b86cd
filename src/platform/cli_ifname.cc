// Command-line library stand-in: naming interfaces by their index.
#include "platform/cli_ifname.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

enum Type : uint32_t {
  kEthernet = 0x1,
  kPortChannel = 0x2,
  kVlan = 0x3,
  kLoopback = 0x4,
  kMgmt = 0x5,
  kVfc = 0x6
};

constexpr uint32_t kTypeShift = 28;
constexpr uint32_t kNumberMask = (1u << kTypeShift) - 1;
constexpr uint32_t kSatShift = 20, kSlotShift = 12;
constexpr uint32_t kFieldMask8 = 0xFF, kPortMask = 0xFFF;

// Ranges of the fields; min and max inclusive.
struct Range {
  uint32_t min, max;
  constexpr bool holds(uint32_t v) const { return v >= min && v <= max; }
};
constexpr Range kSlot{1, 255}, kPort{1, 4095}, kSatellite{101, 199};
constexpr const char *kEthernetPrefix = "Ethernet";

// The single-number types: their name prefix and the range of the number.
struct NumberedType {
  Type type;
  const char *prefix;
  Range range;
};
constexpr NumberedType kNumbered[] = {
    {kPortChannel, "port-channel", {1, 4096}},
    {kVlan, "Vlan", {1, 4095}},
    {kLoopback, "loopback", {0, 1023}},
    {kMgmt, "mgmt", {0, 0}},
    {kVfc, "vfc", {1, 8192}},
};

constexpr const NumberedType *numbered(uint32_t type) {
  for (const NumberedType &t : kNumbered)
    if (t.type == type) return &t;
  return nullptr;
}

uint32_t encode_numbered(Type type, uint32_t n) {
  return numbered(type)->range.holds(n) ? type << kTypeShift | n : 0;
}

uint32_t encode_ethernet(uint32_t sat, uint32_t slot, uint32_t port) {
  if (!kSlot.holds(slot) || !kPort.holds(port)) return 0;
  return kEthernet << kTypeShift | sat << kSatShift | slot << kSlotShift | port;
}

// Writes the name into buffer as snprintf does, or returns -1 when the index is unknown.
int format_known(char *buffer, uint32_t size, uint32_t ifindex) {
  const uint32_t type = ifindex >> kTypeShift;
  const uint32_t fields = ifindex & kNumberMask;
  if (type == kEthernet) {
    const uint32_t sat = fields >> kSatShift & kFieldMask8;
    const uint32_t slot = fields >> kSlotShift & kFieldMask8;
    const uint32_t port = fields & kPortMask;
    if (!kSlot.holds(slot) || !kPort.holds(port)) return -1;
    if (sat == 0) return std::snprintf(buffer, size, "%s%u/%u", kEthernetPrefix, slot, port);
    if (kSatellite.holds(sat))
      return std::snprintf(buffer, size, "%s%u/%u/%u", kEthernetPrefix, sat, slot, port);
    return -1;
  }
  const NumberedType *t = numbered(type);
  if (t == nullptr || !t->range.holds(fields)) return -1;
  return std::snprintf(buffer, size, "%s%u", t->prefix, fields);
}

// The rest of text after prefix, or null when text does not start with it.
const char *after_prefix(const char *text, const char *prefix) {
  const size_t n = std::strlen(prefix);
  return std::strncmp(text, prefix, n) == 0 ? text + n : nullptr;
}

// Reads the number at text in the given base, advancing text past its digits; false when
// there is no digit or the number does not fit in 32 bits.
bool read_number(const char *&text, uint32_t base, uint32_t &value) {
  uint64_t v = 0;
  const char *start = text;
  for (;; ++text) {
    const char c = *text;
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else
      break;
    v = v * base + digit;
    if (v > UINT32_MAX) return false;
  }
  value = static_cast<uint32_t>(v);
  return text != start;
}

// The index that a name appears to spell. Spellings that merely parse ("Ethernet01/2",
// "Vlan10" typed as "Vlan010") are weeded out by the caller, which names the index again.
bool parse_name(const char *name, uint32_t &ifindex) {
  uint32_t n;
  if (const char *p = after_prefix(name, kEthernetPrefix)) {
    uint32_t fields[3];
    size_t count = 0;
    while (count < 3 && read_number(p, 10, fields[count])) {
      ++count;
      if (*p != '/') break;
      ++p;
    }
    if (*p != '\0') return false;
    if (count == 2)
      ifindex = encode_ethernet(0, fields[0], fields[1]);
    else if (count == 3 && kSatellite.holds(fields[0]))
      ifindex = encode_ethernet(fields[0], fields[1], fields[2]);
    else
      return false;
    return ifindex != 0;
  }
  for (const NumberedType &t : kNumbered)
    if (const char *p = after_prefix(name, t.prefix)) {
      if (!read_number(p, 10, n) || *p != '\0') return false;
      ifindex = encode_numbered(t.type, n);
      return ifindex != 0;
    }
  if (const char *p = after_prefix(name, "ifindex-0x")) {
    if (!read_number(p, 16, n) || *p != '\0') return false;
    ifindex = n;
    return true;
  }
  return false;
}

}  // namespace

int ifindex_from_name(const char *name, uint32_t *ifindex) {
  uint32_t found = 0;
  char canonical[IFNAME_MAX];
  if (name != nullptr && ifindex != nullptr && parse_name(name, found) &&
      ifindex_to_name(canonical, sizeof canonical, found) < static_cast<int>(sizeof canonical) &&
      std::strcmp(canonical, name) == 0) {
    *ifindex = found;
    return 0;
  }
  errno = EINVAL;
  return -1;
}

int ifindex_to_name(char *buffer, uint32_t size, uint32_t ifindex) {
  if (buffer == nullptr) size = 0;  // snprintf writes nothing and still measures
  const int known = format_known(buffer, size, ifindex);
  if (known >= 0) return known;
  return std::snprintf(buffer, size, "ifindex-0x%08x", ifindex);
}

const char *ifindex_type_name(uint32_t n) {
  if (n == 0) return kEthernetPrefix;
  return n <= std::size(kNumbered) ? kNumbered[n - 1].prefix : nullptr;
}

uint32_t ifindex_ethernet(uint32_t slot, uint32_t port) {
  return encode_ethernet(0, slot, port);
}

uint32_t ifindex_satellite(uint32_t sat, uint32_t slot, uint32_t port) {
  return kSatellite.holds(sat) ? encode_ethernet(sat, slot, port) : 0;
}

uint32_t ifindex_port_channel(uint32_t n) {
  return encode_numbered(kPortChannel, n);
}
uint32_t ifindex_vlan(uint32_t n) {
  return encode_numbered(kVlan, n);
}
uint32_t ifindex_loopback(uint32_t n) {
  return encode_numbered(kLoopback, n);
}
uint32_t ifindex_mgmt(uint32_t n) {
  return encode_numbered(kMgmt, n);
}
uint32_t ifindex_vfc(uint32_t n) {
  return encode_numbered(kVfc, n);
}
