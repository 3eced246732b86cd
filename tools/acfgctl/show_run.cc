// show-run and decode: the configuration printed, from the services or from a capture.
#include <cstdio>
#include <sstream>
#include <string>

#include "captures.h"
#include "commands.h"
#include "files.h"
#include "interface_name.h"
#include "printers.h"
#include "render.h"
#include "view.h"

namespace acfgctl {
namespace {

enum class Format { text, json, dot };

// The buffer holds "0x", eight digits and the terminating null, 11 in all: 31 gives "0x0000001f".
std::string hex32(uint32_t value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

// Prints the answers; returns Exit::status when a service answered with a non-zero status,
// else Exit::no_match when the filters left no line.
Exit present(const Answers &answers, const Arguments &a) {
  View view = arrange(answers.responses);
  // JSON wins when both json and dot are set.
  Format format = a.json ? Format::json : a.dot ? Format::dot : Format::text;
  std::ostringstream out;
  TextOptions options = text_options_of(a);
  // Stays true for JSON and dot, so those formats never end in Exit::no_match.
  bool matched = true;
  if (format == Format::json)
    print_json(out, view, answers.asking, interface_name, render_message);
  else if (format == Format::dot)
    print_dot(out, view);
  else
    matched = print_text_view(out, view, options, interface_name, render_message) > 0 ||
              !options.filtering();
  // The output is built whole in memory and delivered once, before the notes on problems, filters
  // and statuses.
  deliver(out.view(), a.output_options);

  if (!a.quiet)
    for (const Problem &problem : view.problems) note("note: " + describe(problem));
  Exit exit = Exit::ok;
  if (!matched) {
    note(nothing_matches(a));
    exit = Exit::no_match;
  }
  // Runs after the no-match check so that a non-zero status overrides Exit::no_match. Each such
  // service gets its own note, even when a.quiet is set.
  for (const Response &r : answers.responses)
    if (r.status != 0) {
      note("service " + std::to_string(r.sap) + " answered with status " + hex32(r.status) + " (" +
           acfg_status_str(r.status) + ")");
      exit = Exit::status;
    }
  return exit;
}

}  // namespace

Exit show_run(const Arguments &a) {
  const Filters filters = filters_of(a);
  Asked asked = ask_services(saps_of(a, filters), filters, ask_options(a));
  Exit exit = present(answers_of(asked), a);
  for (const std::string &line : asked.closing) note(line);
  // A failure in asking outranks what present found; its exit counts only when asking ended in
  // Exit::ok.
  return asked.exit != Exit::ok ? asked.exit : exit;
}

Exit decode(const Arguments &a) {
  Answers answers = read_capture_file(a.input, a.body);
  Exit exit = present(answers, a);
  // The answers are printed first, so an incomplete capture still shows what it holds, and then
  // its exit takes precedence over that of present.
  Exit whole = note_missing(input_name(a.input), answers.asking, "");
  return whole != Exit::ok ? whole : exit;
}

}  // namespace acfgctl
