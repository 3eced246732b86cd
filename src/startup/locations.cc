// Configuration locations: paths formed from a request's startup directory and command
// line, from a process record, and from parts given by the caller.
#include "acfg/startup.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "service/request_view.h"
#include "trace/trace.h"

namespace acfg {
namespace {

using UriBuffer = char[ACFG_URI_MAX];

constexpr const char *kLinuxDir = "/tmp/acfg-linux";

// Text of a field, read no further than the field. A field the payload does not hold
// whole is empty: the text of a cut message could name something else.
std::string_view field_text(std::span<const unsigned char> present, std::size_t field_size) {
  if (present.size() != field_size) return {};
  const char *text = reinterpret_cast<const char *>(present.data());
  return {text, strnlen(text, field_size)};
}

std::string_view startup_dir(const struct msg *msg) {
  return field_text(ACFG_REQ_BYTES(RequestView(msg), startup_dir),
                    sizeof(acfg_req_payload::startup_dir));
}

// Clears buffer, writes parts one after the other into it, cut to fit with the
// terminator, and returns it.
char *fill(UriBuffer &buffer, std::initializer_list<std::string_view> parts) {
  std::memset(buffer, 0, sizeof buffer);
  std::size_t length = 0;
  for (const std::string_view part : parts) {
    const std::size_t n = std::min(part.size(), sizeof buffer - 1 - length);
    if (n != 0) std::memcpy(buffer + length, part.data(), n);
    length += n;
  }
  return buffer;
}

// fill(), then the trace of the result under label, as each getter reports what it gives.
char *traced_fill(UriBuffer &buffer, const char *label,
                  std::initializer_list<std::string_view> parts) {
  fill(buffer, parts);
  acfg_trace("%s:%s", label, buffer);
  return buffer;
}

std::string_view or_empty(const char *text) {
  return text != nullptr ? text : "";
}

}  // namespace
}  // namespace acfg

char *acfg_cmdline_get(const struct msg *msg) {
  static acfg::UriBuffer cmdline;
  return acfg::traced_fill(cmdline, "User command line",
                           {acfg::field_text(ACFG_REQ_BYTES(acfg::RequestView(msg), cmdline),
                                             sizeof(acfg_req_payload::cmdline))});
}

char *acfg_startup_cfg_uri_prefix_get(const struct msg *msg) {
  static acfg::UriBuffer uri;
  return acfg::traced_fill(uri, "Startup URI", {acfg::startup_dir(msg), "/bin"});
}

char *acfg_startup_debug_cfg_uri_prefix_get(const struct msg *msg) {
  static acfg::UriBuffer uri;
  return acfg::traced_fill(uri, "Debug URI", {acfg::startup_dir(msg), "/debug"});
}

char *acfg_startup_boot_cfg_uri_prefix_get(const struct msg *msg) {
  static acfg::UriBuffer uri;
  return acfg::traced_fill(uri, "Boot URI", {acfg::startup_dir(msg), "/boot"});
}

char *acfg_startup_cfg_linux_dir_get(void) {
  static acfg::UriBuffer dir;
  return acfg::traced_fill(dir, "Linux dir", {acfg::kLinuxDir});
}

char *acfg_pinfo_startup_cfg_uri_prefix_get(const acfg_pinfo *pinfo) {
  static acfg::UriBuffer uri;
  std::string_view dir;
  if (pinfo != nullptr) {
    const char *text = reinterpret_cast<const char *>(pinfo) + ACFG_PINFO_DIR_OFFSET;
    dir = {text, strnlen(text, ACFG_URI_MAX)};
  }
  return acfg::traced_fill(uri, "Startup URI", {dir, "/bin"});
}

char *acfg_uri_complete(const char *prefix, const char *middle, const char *suffix) {
  static acfg::UriBuffer uri;
  return acfg::fill(uri,
                    {acfg::or_empty(prefix), "/", acfg::or_empty(middle), acfg::or_empty(suffix)});
}

char *acfg_startup_cfg_bin_dir_get(void) {
  static acfg::UriBuffer dir;
  return dir;
}
