// The services that the library's exported show tables name, by SAP, with the features
// each serves, and those that run on other SAPs of the transport domain: what
// `show-run --all` and `--feature` ask, and `acfgctl services` lists.
#ifndef ACFGCTL_SHOW_TABLES_H
#define ACFGCTL_SHOW_TABLES_H

#include <cstdint>
#include <optional>
#include <vector>

namespace acfgctl {

struct TableService {
  uint32_t sap = 0;
  std::vector<int32_t> features;  // ascending
};

// Every service of the tables, or of one feature only, each once, in the order the
// tables first name them.
std::vector<TableService> table_services(std::optional<uint32_t> feature = std::nullopt);

// Every service of the tables, then every other SAP bound in the transport domain now,
// ascending and with no features, so that a service on a SAP of its own is found without a
// new library; acfgctl's own SAPs are left out. Throws as bound_saps().
std::vector<TableService> all_services();

}  // namespace acfgctl

#endif
