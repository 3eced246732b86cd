/*
 * Builds the list of services from the show tables, turning rows of feature to SAPs into one entry
 * per SAP, and can extend it with the SAPs bound now.
 */
#include "show_tables.h"

#include <algorithm>

#include "acfg/dispatch.h"
#include "transport.h"

namespace acfgctl {

std::vector<TableService> table_services(std::optional<uint32_t> feature) {
  std::vector<TableService> services;
  for (const acfg_show_sap_entry &row : show_sap_table) {
    if (feature && static_cast<uint32_t>(row.feature) != *feature) continue;
    for (uint32_t sap : row.saps) {
      // A zero is an empty slot in the row, not a service.
      if (sap == 0) continue;
      auto found = std::find_if(services.begin(), services.end(),
                                [&](const TableService &s) { return s.sap == sap; });
      // insert may reallocate, so found is taken anew from its result.
      if (found == services.end()) found = services.insert(services.end(), {sap, {}});
      // Rows come in feature order, so each list stays ascending.
      if (found->features.empty() || found->features.back() != row.feature)
        found->features.push_back(row.feature);
    }
  }
  return services;
}

std::vector<TableService> all_services() {
  std::vector<TableService> services = table_services();
  const std::size_t listed = services.size();
  // The end of the table part is computed afresh each time because push_back may move the
  // elements. Only that part is searched, so a SAP that bound_saps gave twice would be listed
  // twice.
  for (uint32_t sap : bound_saps()) {
    const auto in_tables = services.begin() + static_cast<std::ptrdiff_t>(listed);
    if (!is_own_sap(sap) && std::none_of(services.begin(), in_tables,
                                         [&](const TableService &s) { return s.sap == sap; }))
      services.push_back({sap, {}});
  }
  return services;
}

}  // namespace acfgctl
