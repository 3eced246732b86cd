// capture: the services' answers written to a file as they arrived.
#include <iostream>
#include <string>
#include <vector>

#include "capture_file.h"
#include "captures.h"
#include "commands.h"
#include "files.h"

namespace acfgctl {

// Checks the options and opens the output before asking, so that a usage error costs the services
// nothing. The file is written if every service is accounted for or --partial allows gaps;
// otherwise only notes and the exit code come out.
Exit capture(const Arguments &a) {
  const Filters filters = filters_of(a);
  const std::vector<uint32_t> saps = saps_of(a, filters);
  // --all and --feature are refused even when they come to a single service, so that the outcome
  // does not hang on what the tables list.
  if (a.body && (saps.size() > 1 || a.all || a.feature))
    throw Failure(Exit::usage, "--body: a body is one service's; name one with --sap");
  if (a.body && a.partial)
    throw Failure(Exit::usage,
                  "--partial: a bare body has no room for the record of a partial "
                  "capture; capture the chunk stream");
  CaptureOutput output(a.output);  // found unwritable before any service works
  AskOptions options = ask_options(a);
  options.gathering.decode = false;  // a capture keeps what the service sent, sound or not
  Asked asked = ask_services(saps, filters, options);
  const bool whole = asked.exit == Exit::ok;
  std::vector<uint32_t> answered;
  for (const Outcome &outcome : asked.asking.outcomes)
    if (outcome.state == ServiceState::answered) answered.push_back(outcome.sap);
  const std::vector<uint32_t> missing = missing_saps(asked.asking);

  if (whole || a.partial) {
    uint64_t bytes = 0;
    std::size_t chunks = 0;
    // Every byte goes through here, record and streams alike, so that the count reported below is
    // that of the whole output.
    auto write = [&](std::span<const uint8_t> part) {
      output.write(part);
      bytes += part.size();
    };
    // The record has to come first: read_capture() looks for its magic only at the start of the
    // file.
    if (!whole) write(partial_record(asked.asking));
    for (const Reply &reply : asked.replies) {
      // A service that sent no stream adds nothing here; the record tells what became of it.
      if (!reply.stream) continue;
      if (a.body)
        write(reply.stream->body());
      else
        reply.stream->write_stream(write);
      chunks += reply.stream->chunks();
    }
    // Reached only once every part is written; an exception on the way skips it.
    output.commit();
    std::string what = (a.body ? "the body of " : "") + counted(chunks, "chunk");
    if (!answered.empty())
      what += " from " + std::string(answered.size() == 1 ? "service" : "services") +
              sap_list(answered);
    if (!whole)
      what = "the record of a partial capture of " + counted(saps.size(), "service") +
             (answered.empty() ? "" : ", and " + what) + "; missing:" + sap_list(missing);
    // With the capture itself on standard output, the report moves to standard error so as not to
    // mix with its bytes.
    std::ostream &report = output.is_standard_output() ? std::cerr : std::cout;
    // --quiet silences the report of a whole capture only; a partial one is always announced.
    if (!a.quiet || !whole)
      report << (output.is_standard_output() ? "acfgctl: " : "") << "wrote " << bytes
             << " bytes to " << output_name(a.output) << ": " << what << '\n';
  } else if (!answered.empty()) {
    note(output_name(a.output) +
         " not written: services are missing; --partial writes what "
         "answered, with a record of what did not");
  }
  for (const std::string &line : asked.closing) note(line);
  // Not ok for a partial capture even when it was written, so that a script can tell it from a
  // whole one.
  return asked.exit;
}

}  // namespace acfgctl
