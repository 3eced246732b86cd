/*
 * Turns what the operator typed into the values that commands work with: filters, text options,
 * asking options and the list of services. Order matters for the first: filters_of() parses the
 * list texts, and services_of() then takes the exclusions from the Filters it returned, not from
 * the text in Arguments. A choice that cannot be used ends in a Failure with Exit::usage. No state
 * is kept between calls, so each function can be called again with the same arguments.
 */
#include "arguments.h"

#include <algorithm>

#include "failure.h"
#include "interface_name.h"
#include "number_list.h"
#include "pattern.h"
#include "platform/cli_ifname.h"

namespace acfgctl {

// Starts from a.filters, so an empty list text leaves the filter there as it was. Passing
// a.filters itself to services_of() would lose the SAPs of --exclude-sap, which are filled in only
// here.
Filters filters_of(const Arguments &a) {
  Filters f = a.filters;
  if (!a.vlans.empty()) f.vlans = parse_number_list(a.vlans, 1, max_vlan, max_vlan, "--vlan");
  if (!a.vsans.empty()) f.vsans = parse_number_list(a.vsans, 1, max_vsan, max_vsan, "--vsan");
  if (!a.ifindexes.empty()) f.ifindexes = parse_interface_list(a.ifindexes, "--ifindex");
  // No VLAN interface lies beyond the VLANs that --vlan takes: 4095 is reserved.
  if (std::find(f.ifindexes.begin(), f.ifindexes.end(), ifindex_vlan(max_vlan + 1)) !=
      f.ifindexes.end())
    throw Failure(Exit::usage, "--ifindex: Vlan" + std::to_string(max_vlan + 1) +
                                   " is out of range Vlan1-Vlan" + std::to_string(max_vlan) +
                                   ", as --vlan is");
  // SAP 0 is accepted here, although --sap starts at 1.
  if (!a.excluded_saps.empty())
    f.excluded_saps =
        parse_number_list(a.excluded_saps, 0, UINT32_MAX, max_excluded_saps, "--exclude-sap");
  return f;
}

TextOptions text_options_of(const Arguments &a) {
  TextOptions options;
  if (a.section) options.section = pattern_of(*a.section, "--section");
  if (a.begin) options.lines.begin = pattern_of(*a.begin, "--begin");
  for (const std::string &text : a.includes)
    options.lines.include.push_back(pattern_of(text, "--include"));
  for (const std::string &text : a.excludes)
    options.lines.exclude.push_back(pattern_of(text, "--exclude"));
  options.annotate = a.annotate;
  options.by_service = a.by_service;
  return options;
}

// The options come in this fixed order, whatever order they were typed in.
std::string nothing_matches(const Arguments &a) {
  std::string text = "nothing matches";
  auto add = [&](const char *option, const std::string &pattern) {
    text += std::string(" ") + option + " '" + pattern + "'";
  };
  if (a.section) add("--section", *a.section);
  if (a.begin) add("--begin", *a.begin);
  for (const std::string &pattern : a.includes) add("--include", pattern);
  for (const std::string &pattern : a.excludes) add("--exclude", pattern);
  return text;
}

AskOptions ask_options(const Arguments &a) {
  AskOptions options;
  options.gathering.jobs = a.jobs;
  options.gathering.timeout_ms = a.timeout_ms;
  options.reply_sap = a.reply_sap;
  // Tests whether --feature was given, not its value, so --feature 0 also counts as coming from
  // the lists.
  options.from_lists = a.all || a.feature;
  options.quiet = a.quiet;
  return options;
}

// --feature wins over --all, and --all over --sap: with --all --sap 5 the text "5" is not even
// parsed. Exclusions apply last, whichever way the services were chosen.
std::vector<TableService> services_of(const Arguments &a, const Filters &filters) {
  std::vector<TableService> services;
  if (a.feature) {
    services = table_services(a.feature);
  } else if (a.all || a.saps.empty()) {
    services = all_services();
  } else {
    const std::vector<TableService> tables = table_services();
    for (uint32_t sap : parse_number_list(a.saps, 1, UINT32_MAX, 256, "--sap")) {
      auto listed = std::find_if(tables.begin(), tables.end(),
                                 [&](const TableService &t) { return t.sap == sap; });
      // A SAP that the show tables do not list is still asked, with no features to its name.
      services.push_back(listed != tables.end() ? *listed : TableService{sap, {}});
    }
  }
  // Counted before the exclusions, to tell two empty results apart: --sap 5 --exclude-sap 5 names
  // one service and blames --exclude-sap, while a feature that nobody serves names none and blames
  // --feature.
  const std::size_t named = services.size();
  std::erase_if(services, [&](const TableService &service) {
    const auto &excluded = filters.excluded_saps;
    return std::find(excluded.begin(), excluded.end(), service.sap) != excluded.end();
  });
  if (services.empty())
    throw Failure(Exit::usage,
                  named > 0   ? std::string("--exclude-sap leaves no service to ask")
                  : a.feature ? "--feature: no service serves feature " + std::to_string(*a.feature)
                              : std::string("no service is listed or bound"));
  return services;
}

std::vector<uint32_t> saps_of(const std::vector<TableService> &services) {
  std::vector<uint32_t> saps;
  for (const TableService &service : services) saps.push_back(service.sap);
  return saps;
}

std::vector<uint32_t> saps_of(const Arguments &a, const Filters &filters) {
  return saps_of(services_of(a, filters));
}

}  // namespace acfgctl
