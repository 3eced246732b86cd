// services: the services named, asked now, and what became of each.
#include <sstream>

#include "commands.h"
#include "services_list.h"

namespace acfgctl {

Exit services(const Arguments &a) {
  const Filters filters = filters_of(a);
  const std::vector<TableService> listed = services_of(a, filters);
  AskOptions options = ask_options(a);
  // Naming no SAP counts as asking from the lists, just as a.all and a.feature do.
  options.from_lists = a.all || a.feature || a.saps.empty();
  options.listing = true;
  Asked asked = ask_services(saps_of(listed), filters, options);
  std::ostringstream out;
  if (a.json)
    print_services_json(out, listed, asked.replies);
  else
    print_services(out, listed, asked.replies);
  // The listing is delivered before the closing notes, in text and JSON alike, so a throw from
  // deliver leaves them unwritten.
  deliver(out.view(), a.output_options);
  for (const std::string &line : asked.closing) note(line);
  return asked.exit;
}

}  // namespace acfgctl
