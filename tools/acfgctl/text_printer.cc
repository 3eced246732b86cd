/*
 * Writes each section's text to out, in the configuration's order.
 */
#include "printers.h"

namespace acfgctl {

void print_text(std::ostream &out, const Configuration &configuration) {
  for (const Section &section : configuration.sections) out << section_text(section);
}

}  // namespace acfgctl
