/*
 * Joins the services asked with their replies by SAP and writes the result as a table or as one
 * JSON document. Both printers walk the services, so the output follows their order and not that
 * of the replies. A service without a reply is left out of either form.
 */
#include "services_list.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "printers.h"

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
  // Reached for failed, and for a value outside the enumerators too.
  return "fails";
}

std::string row(const std::string &sap, const std::string &features, const std::string &state,
                const std::string &bytes) {
  char line[128];
  // The widths are minimums: a feature list longer than 20 characters pushes the later columns
  // right.
  std::snprintf(line, sizeof line, "%-6s %-20s %-12s %s\n", sap.c_str(), features.c_str(),
                state.c_str(), bytes.c_str());
  return line;
}

// The first reply with the SAP wins. The pointer leads into the caller's replies, so it is valid
// only while they are.
const Reply *reply_of(std::span<const Reply> replies, uint32_t sap) {
  auto found =
      std::find_if(replies.begin(), replies.end(), [&](const Reply &r) { return r.sap == sap; });
  return found == replies.end() ? nullptr : &*found;
}

}  // namespace

void print_services(std::ostream &out, std::span<const TableService> services,
                    std::span<const Reply> replies) {
  out << row("SAP", "FEATURES", "STATE", "BYTES");
  for (const TableService &service : services) {
    const Reply *reply = reply_of(replies, service.sap);
    if (reply == nullptr) continue;
    std::string features;
    // A comma precedes each feature but the first, so 4 and 7 give "4,7".
    for (int32_t feature : service.features)
      features += (features.empty() ? "" : ",") + std::to_string(feature);
    out << row(std::to_string(service.sap), features.empty() ? "-" : features,
               shown_state(reply->state), std::to_string(reply->received));
  }
}

void print_services_json(std::ostream &out, std::span<const TableService> services,
                         std::span<const Reply> replies) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const TableService &service : services) {
    const Reply *reply = reply_of(replies, service.sap);
    if (reply == nullptr) continue;
    const Outcome outcome{reply->sap, reply->state,
                          reply->failure ? reply->failure->what() : std::string()};
    nlohmann::ordered_json entry = {{"sap", service.sap}, {"features", service.features}};
    // Merged at the top level, so these keys stand beside "sap"; ordered_json keeps insertion
    // order, which puts "bytes" after them.
    entry.update(outcome_json(outcome, reply->response ? &*reply->response : nullptr));
    entry["bytes"] = reply->received;
    list.push_back(std::move(entry));
  }
  // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
  // default handler would throw.
  out << nlohmann::ordered_json({{"services", std::move(list)}})
             .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
      << '\n';
}

}  // namespace acfgctl
