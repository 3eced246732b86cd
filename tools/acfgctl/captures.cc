#include "captures.h"

#include "capture_file.h"
#include "files.h"
#include "output.h"

namespace acfgctl {
namespace {

// For a capture that does not decode as the form it was given as: a hint when it does
// decode as the other form, a chunk stream for a bare body or the reverse.
std::string other_form_hint(const std::vector<uint8_t> &bytes, bool is_body) {
  try {
    read_capture(bytes, !is_body);
  } catch (const Failure &) {
    return "";
  }
  return is_body ? "; it reads as a chunk stream: try without --body"
                 : "; it reads as a bare body: try --body";
}

}  // namespace

std::string sap_list(const std::vector<uint32_t> &saps) {
  std::string list;
  for (uint32_t sap : saps) list += " " + std::to_string(sap);
  return list;
}

Answers read_capture_file(const std::string &path, bool is_body) {
  std::vector<uint8_t> bytes = read_input(path);
  const std::string name = input_name(path);
  if (bytes.empty()) throw Failure(Exit::bad_stream, name + ": the file is empty");
  try {
    return read_capture(bytes, is_body);
  } catch (const Failure &failure) {
    if (failure.exit != Exit::bad_stream) throw;
    throw Failure(failure.exit, name + ": " + failure.what() + other_form_hint(bytes, is_body));
  }
}

Exit note_missing(const std::string &name, const Asking &asking, const std::string &aftermath) {
  const Exit exit = exit_of(asking);
  if (exit == Exit::ok) return exit;
  const std::vector<uint32_t> missing = missing_saps(asking);
  note(name + " is a partial capture: " + std::to_string(missing.size()) + " of the " +
       counted(asking.outcomes.size(), "service") + " asked " +
       (missing.size() == 1 ? "is" : "are") + " missing" + aftermath + ":" + sap_list(missing));
  for (const Outcome &outcome : asking.outcomes)
    if (is_missing(outcome, asking.from_lists)) note(name + ": " + outcome.reason);
  return exit;
}

}  // namespace acfgctl
