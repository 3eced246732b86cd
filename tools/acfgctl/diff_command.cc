// diff: two configurations compared as a replay of them would differ.
#include <set>
#include <sstream>
#include <string>

#include "captures.h"
#include "commands.h"
#include "config_diff.h"
#include "files.h"
#include "interface_name.h"
#include "render.h"
#include "view.h"

namespace acfgctl {
namespace {

// The live side of a diff, as the operator named it.
std::string live_name(const Arguments &a) {
  // If several are set, all wins over feature, and feature over the list of services.
  if (a.all) return "live --all";
  if (a.feature) return "live --feature " + std::to_string(*a.feature);
  return "live --sap " + a.saps;
}

}  // namespace

Exit diff(const Arguments &a) {
  bool live = !a.saps.empty() || a.all || a.feature;
  // A live side counts as one configuration, so it goes with exactly one file. That file is the
  // before side and the live answers are the after side; files[0] therefore exists in both forms.
  if (a.files.size() + (live ? 1 : 0) != 2)
    throw Failure(Exit::usage,
                  "diff needs two configurations: two capture files, or one and --sap, --all or "
                  "--feature");
  if (a.files.size() == 2 && a.files[0] == "-" && a.files[1] == "-")
    throw Failure(Exit::usage, "diff: standard input (-) can be only one of the two files");
  Answers before = read_capture_file(a.files[0], a.body), after;
  std::string after_name;
  if (live) {
    const Filters filters = filters_of(a);
    Asked asked = ask_services(saps_of(a, filters), filters, ask_options(a));
    for (const std::string &line : asked.closing) note(line);
    // An incomplete live answer stops the command, while an incomplete capture only has its
    // missing services left out below.
    if (asked.exit != Exit::ok)
      throw Failure(asked.exit, "the live configuration is not whole; nothing compared");
    after = answers_of(asked);
    after_name = live_name(a);
  } else {
    after = read_capture_file(a.files[1], a.body);
    after_name = input_name(a.files[1]);
  }
  const std::string before_name = input_name(a.files[0]);
  const std::string aftermath = "; left out of the comparison on both sides";
  // The single & evaluates both calls, so the second side's missing services are noted even when
  // the first side already lacks some.
  const bool whole = (note_missing(before_name, before.asking, aftermath) == Exit::ok) &
                     (note_missing(after_name, after.asking, aftermath) == Exit::ok);
  // The union of both sides is gathered before anything is erased. A service missing from one side
  // only would otherwise show up as wholly added or removed.
  std::set<uint32_t> left_out;
  for (const Answers *side : {&before, &after})
    for (uint32_t sap : missing_saps(side->asking)) left_out.insert(sap);
  for (Answers *side : {&before, &after})
    std::erase_if(side->responses, [&](const Response &r) { return left_out.contains(r.sap); });

  TextOptions options = text_options_of(a);
  Configuration a_side =
      filtered_configuration(arrange(before.responses), options, interface_name, render_message);
  Configuration b_side =
      filtered_configuration(arrange(after.responses), options, interface_name, render_message);
  // One empty side is still a difference to print; only when the filters leave nothing on both is
  // there no match.
  if (options.filtering() && a_side.sections.empty() && b_side.sections.empty()) {
    note(nothing_matches(a));
    return whole ? Exit::no_match : Exit::partial;
  }
  std::ostringstream out;
  OutputOptions output = a.output_options;
  DiffLook look;
  look.colour = in_colour(a.colour);
  // In colour, the diff escapes what came from services itself, around its colours.
  look.escape = look.colour && escapes_controls(output);
  // Colours are escape sequences themselves, and escaping the finished text would turn their ESC
  // bytes into a visible \x1b.
  output.escaped = look.colour;
  bool differ = print_diff(out, a_side, b_side, before_name, after_name, look);
  deliver(out.view(), output);
  // A partial comparison outranks its result, so equal or differ is returned only when both sides
  // were whole.
  if (!whole) return Exit::partial;
  return differ ? Exit::differ : Exit::equal;
}

}  // namespace acfgctl
