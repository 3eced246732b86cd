#include "services_list.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace acfgctl {
namespace {

const char *shown_state(Reply::State state) {
  switch (state) {
    case Reply::State::answered:
      return "answers";
    case Reply::State::absent:
      return "not running";
    case Reply::State::timed_out:
      return "times out";
    case Reply::State::failed:
      break;
  }
  return "fails";
}

std::string row(const std::string &sap, const std::string &features, const std::string &state,
                const std::string &bytes) {
  char line[128];
  std::snprintf(line, sizeof line, "%-6s %-20s %-12s %s\n", sap.c_str(), features.c_str(),
                state.c_str(), bytes.c_str());
  return line;
}

}  // namespace

void print_services(std::ostream &out, std::span<const TableService> services,
                    std::span<const Reply> replies) {
  out << row("SAP", "FEATURES", "STATE", "BYTES");
  for (const TableService &service : services) {
    std::string features;
    for (int32_t feature : service.features)
      features += (features.empty() ? "" : ",") + std::to_string(feature);
    auto reply = std::find_if(replies.begin(), replies.end(),
                              [&](const Reply &r) { return r.sap == service.sap; });
    if (reply == replies.end()) continue;
    out << row(std::to_string(service.sap), features, shown_state(reply->state),
               std::to_string(reply->received));
  }
}

}  // namespace acfgctl
