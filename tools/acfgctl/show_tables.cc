/*
 * Turns the table, whose rows give the SAPs of a feature, around into one entry per SAP with its
 * features.
 */
#include "show_tables.h"

#include <algorithm>

#include "acfg/dispatch.h"

namespace acfgctl {

std::vector<TableService> table_services(std::optional<uint32_t> feature) {
  std::vector<TableService> services;
  for (const acfg_show_sap_entry &row : show_sap_table) {
    if (feature && static_cast<uint32_t>(row.feature) != *feature) continue;
    for (uint32_t sap : row.saps) {
      // A zero in saps names no service.
      if (sap == 0) continue;
      auto found = std::find_if(services.begin(), services.end(),
                                [&](const TableService &s) { return s.sap == sap; });
      // insert returns the new entry's place, so found stays valid when the vector reallocates.
      if (found == services.end()) found = services.insert(services.end(), {sap, {}});
      // Rows come in feature order, so each list stays ascending.
      if (found->features.empty() || found->features.back() != row.feature)
        found->features.push_back(row.feature);
    }
  }
  return services;
}

}  // namespace acfgctl
