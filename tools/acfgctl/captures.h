// Captures read back, and the words that say what a capture holds or misses.
#ifndef ACFGCTL_CAPTURES_H
#define ACFGCTL_CAPTURES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "failure.h"
#include "outcome.h"

namespace acfgctl {

// The answers a capture file holds ("-": standard input), and what became of the services
// it asked. Throws Failure(Exit::bad_stream) naming the file, with a hint when the bytes
// read as the other form (a chunk stream for a bare body, or the reverse).
Answers read_capture_file(const std::string &path, bool is_body);

// Says which services a partial capture misses and why, closing with what follows from it
// (aftermath, if any); returns the exit code that the missing services give.
Exit note_missing(const std::string &name, const Asking &asking, const std::string &aftermath);

// " 2001 2002": the SAPs, each after a blank.
std::string sap_list(const std::vector<uint32_t> &saps);

}  // namespace acfgctl

#endif
