// `acfgctl services`: the services of the show tables, with the features they serve, and
// what became of asking each of them now.
#ifndef ACFGCTL_SERVICES_LIST_H
#define ACFGCTL_SERVICES_LIST_H

#include <ostream>
#include <span>

#include "gather.h"
#include "show_tables.h"

namespace acfgctl {

// One line per service, in table order, under a heading line:
//   SAP    FEATURES             STATE        BYTES
//   26     4                    answers      1422
// replies hold one reply per service, in any order; the state is "answers", "not running",
// "times out" or "fails", and BYTES counts what arrived.
void print_services(std::ostream &out, std::span<const TableService> services,
                    std::span<const Reply> replies);

}  // namespace acfgctl

#endif
