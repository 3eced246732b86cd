// `acfgctl services`: the services asked, with the features the show tables give them,
// and what became of asking each of them now.
#ifndef ACFGCTL_SERVICES_LIST_H
#define ACFGCTL_SERVICES_LIST_H

#include <ostream>
#include <span>

#include "gather.h"
#include "show_tables.h"

namespace acfgctl {

// One line per service, in the order of services, under a heading line:
//   SAP    FEATURES             STATE        BYTES
//   26     4                    answers      1422
//   7000   -                    times out    0
// replies hold one reply per service, in any order; the state is "answers", "not running",
// "times out" or "fails", and BYTES counts what arrived. A service that no table names
// has "-" for features.
void print_services(std::ostream &out, std::span<const TableService> services,
                    std::span<const Reply> replies);

// The same as one JSON document: {"services": [{"sap", "features", then what became of
// it as --json gives it ("state", then "status" or "reason"), and "bytes"}]}.
void print_services_json(std::ostream &out, std::span<const TableService> services,
                         std::span<const Reply> replies);

}  // namespace acfgctl

#endif
