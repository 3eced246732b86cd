// What the operator typed, and what acfgctl makes of it: the filters of the request, the
// services to ask, how to ask them and how to filter the text printed.
#ifndef ACFGCTL_ARGUMENTS_H
#define ACFGCTL_ARGUMENTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "asking.h"
#include "output.h"
#include "request.h"
#include "show_tables.h"
#include "text_view.h"

namespace acfgctl {

// What the user typed; lists stay text until the command runs, so that one place checks
// and explains them.
struct Arguments {
  std::string saps;
  bool all = false;
  std::optional<uint32_t> feature;
  std::optional<uint32_t> reply_sap;
  int timeout_ms = 5000;
  int jobs = 16;
  bool json = false, dot = false, body = false, quiet = false;
  bool annotate = false, by_service = false;
  std::string colour = "auto";
  std::optional<std::string> section, begin;
  std::vector<std::string> includes, excludes;
  std::vector<std::string> files;  // diff's capture files
  OutputOptions output_options;
  std::string output, input;
  bool partial = false;
  std::string vlans, vsans, ifindexes, excluded_saps;
  Filters filters;
};

// The filters with their lists checked and filled in. Throws Failure(Exit::usage).
Filters filters_of(const Arguments &a);

// --section, --begin, --include, --exclude, --annotate and --by-service.
TextOptions text_options_of(const Arguments &a);

// "nothing matches --section 'vlan' --include 'name'", the filters as they apply.
std::string nothing_matches(const Arguments &a);

AskOptions ask_options(const Arguments &a);

// The services that a command names, with the features the show tables give them: a
// list, those of one feature, or with --all (and for `services` by default) every service
// of the tables and of the transport domain. Those of --exclude-sap are not asked.
std::vector<TableService> services_of(const Arguments &a, const Filters &filters);

std::vector<uint32_t> saps_of(const std::vector<TableService> &services);
std::vector<uint32_t> saps_of(const Arguments &a, const Filters &filters);

}  // namespace acfgctl

#endif
