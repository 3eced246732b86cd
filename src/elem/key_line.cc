// Key lines of the scoped sections.
#include "elem/key_line.h"

#include <cstdarg>
#include <cstdio>

#include "platform/cli_ifname.h"

namespace acfg {
namespace {

KeyLine key_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
KeyLine key_line(const char *format, ...) {
  KeyLine line{};
  va_list args;
  va_start(args, format);
  std::vsnprintf(line.text, sizeof line.text, format, args);
  va_end(args);
  return line;
}

}  // namespace

KeyLine vlan_key_line(int32_t vlan) {
  return key_line("vlan %d\n", static_cast<int>(vlan));
}

KeyLine vlan_config_key_line(int32_t vlan) {
  return key_line("vlan configuration %d\n", static_cast<int>(vlan));
}

KeyLine vdc_key_line(int32_t vdc) {
  return key_line("vdc %d\n", static_cast<int>(vdc));
}

KeyLine interface_key_line(uint32_t ifindex) {
  // One byte more than the limit and zeroed, so the name is terminated whatever the
  // platform writes within its limit.
  char name[kIfnameLimit + 1] = {};
  ifindex_to_name(name, kIfnameLimit, ifindex);
  return key_line("interface %s\n", name);
}

}  // namespace acfg
