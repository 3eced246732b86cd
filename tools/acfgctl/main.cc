// acfgctl: plays the configuration manager. It asks services for their running
// configuration over the message transport and prints it, captures an answer to a file,
// or decodes a captured answer offline.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "asking.h"
#include "capture_file.h"
#include "completion.h"
#include "config_diff.h"
#include "exit_codes.h"
#include "failure.h"
#include "files.h"
#include "interface_name.h"
#include "manual.h"
#include "number_list.h"
#include "options.h"
#include "output.h"
#include "pattern.h"
#include "platform/cli_ifname.h"
#include "printers.h"
#include "render.h"
#include "services_list.h"
#include "show_tables.h"
#include "stream.h"
#include "text_view.h"
#include "usage.h"

namespace acfgctl {
namespace {

enum class Format { text, json, dot };

// What the user typed; lists stay text until the command runs, so that one place checks
// and explains them.
struct Arguments {
  std::string saps;
  bool all = false;
  std::optional<uint32_t> feature;
  std::optional<uint32_t> reply_sap;
  int timeout_ms = 5000;
  int jobs = 16;
  bool json = false, dot = false, body = false, quiet = false;
  bool annotate = false, by_service = false;
  std::string colour = "auto";
  std::optional<std::string> section, begin;
  std::vector<std::string> includes, excludes;
  std::vector<std::string> files;  // diff's capture files
  OutputOptions output_options;
  std::string output, input;
  bool partial = false;
  std::string vlans, vsans, ifindexes, excluded_saps;
  Filters filters;
};

CLI::Validator at_most(std::size_t length) {
  return CLI::Validator(
      [length](const std::string &text) {
        return text.size() > length ? "longer than " + std::to_string(length) + " characters"
                                    : std::string();
      },
      "");
}

// The option of the table (options.h) named name, bound to target: its names, value name
// and help are the row's.
template <typename T>
CLI::Option *add(CLI::App &command, std::string_view name, T &target) {
  const OptionRow &row = option_row(name);
  return command.add_option(std::string(row.names), target, std::string(row.help))
      ->type_name(std::string(row.value));
}

CLI::Option *add_flag(CLI::App &command, std::string_view name, bool &target) {
  const OptionRow &row = option_row(name);
  return command.add_flag(std::string(row.names), target, std::string(row.help));
}

void add_filter_options(CLI::App &command, Arguments &a) {
  Filters &f = a.filters;
  add(command, "--type", f.cfg_type)->check(CLI::IsMember(cfg_types))->default_val(1);
  add(command, "--vlan", a.vlans);
  add(command, "--vsan", a.vsans);
  add(command, "--ifindex", a.ifindexes);
  add(command, "--exclude-sap", a.excluded_saps);
  add(command, "--display-type", f.display_type);
  add(command, "--display-subtype", f.display_subtype);
  add(command, "--properties", f.properties);
  add(command, "--filter-mode", f.filter_mode);
  add(command, "--comp-id", f.comp_id);
  add_flag(command, "--exclude-provisioning", f.exclude_provisioning);
  add(command, "--profile", f.profile)->check(at_most(max_profile));
  add(command, "--prefix-list", f.prefix_list)->check(at_most(max_prefix_list));
  add(command, "--startup-dir", f.startup_dir)->check(at_most(max_startup_dir));
  add(command, "--cmdline", f.cmdline)->check(at_most(max_cmdline));
  add(command, "--vty", f.vty)->check(at_most(max_vty));
}

// The services a command asks: a list, every service of the show tables, or a feature's.
void add_service_options(CLI::App &command, Arguments &a) {
  auto *sap = add(command, "--sap", a.saps);
  auto *all = add_flag(command, "--all", a.all)->excludes(sap);
  add(command, "--feature", a.feature)->excludes(sap)->excludes(all);
}

void add_asking_options(CLI::App &command, Arguments &a) {
  add(command, "--timeout", a.timeout_ms)->check(CLI::Range(1, 3600000))->default_val(5000);
  add(command, "--jobs", a.jobs)->check(CLI::Range(1, 64))->default_val(16);
  add(command, "--reply-sap", a.reply_sap)->check(CLI::Range(uint32_t{1}, UINT32_MAX));
  add_filter_options(command, a);
}

// How output looks on a terminal; redirected output is always written as it is.
void add_terminal_options(CLI::App &command, OutputOptions &options) {
  add_flag(command, "--raw", options.raw);
  const OptionRow &no_pager = option_row("--no-pager");
  command.add_flag_callback(
      std::string(no_pager.names), [&options] { options.pager = false; },
      std::string(no_pager.help));
}

// The filters of the text, in the order they apply: whole sections, then lines.
std::vector<CLI::Option *> add_text_filter_options(CLI::App &command, Arguments &a) {
  auto one_each = [](CLI::Option *option) { return option->allow_extra_args(false); };
  return {add(command, "--section", a.section), add(command, "--begin", a.begin),
          one_each(add(command, "--include", a.includes)),
          one_each(add(command, "--exclude", a.excludes))};
}

void add_format_options(CLI::App &command, Arguments &a) {
  auto *json = add_flag(command, "--json", a.json);
  auto *dot = add_flag(command, "--dot", a.dot)->excludes(json);
  auto *annotate = add_flag(command, "--annotate", a.annotate);
  auto *by_service = add_flag(command, "--by-service", a.by_service)->excludes(annotate);
  std::vector<CLI::Option *> text_only = add_text_filter_options(command, a);
  text_only.insert(text_only.end(), {annotate, by_service});
  for (CLI::Option *option : text_only) option->excludes(json)->excludes(dot);
  add_flag(command, "--quiet", a.quiet);
  add_terminal_options(command, a.output_options);
}

// The filters with their lists checked and filled in.
Filters filters_of(const Arguments &a) {
  Filters f = a.filters;
  if (!a.vlans.empty()) f.vlans = parse_number_list(a.vlans, 1, max_vlan, max_vlan, "--vlan");
  if (!a.vsans.empty()) f.vsans = parse_number_list(a.vsans, 1, max_vsan, max_vsan, "--vsan");
  if (!a.ifindexes.empty()) f.ifindexes = parse_interface_list(a.ifindexes, "--ifindex");
  // No VLAN interface lies beyond the VLANs that --vlan takes: 4095 is reserved.
  if (std::find(f.ifindexes.begin(), f.ifindexes.end(), ifindex_vlan(max_vlan + 1)) !=
      f.ifindexes.end())
    throw Failure(Exit::usage, "--ifindex: Vlan" + std::to_string(max_vlan + 1) +
                                   " is out of range Vlan1-Vlan" + std::to_string(max_vlan) +
                                   ", as --vlan is");
  if (!a.excluded_saps.empty())
    f.excluded_saps =
        parse_number_list(a.excluded_saps, 0, UINT32_MAX, max_excluded_saps, "--exclude-sap");
  return f;
}

void note(const std::string &text) {
  std::cerr << "acfgctl: " << text << '\n';
}

std::string hex32(uint32_t value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

TextOptions text_options_of(const Arguments &a) {
  TextOptions options;
  if (a.section) options.section = pattern_of(*a.section, "--section");
  if (a.begin) options.lines.begin = pattern_of(*a.begin, "--begin");
  for (const std::string &text : a.includes)
    options.lines.include.push_back(pattern_of(text, "--include"));
  for (const std::string &text : a.excludes)
    options.lines.exclude.push_back(pattern_of(text, "--exclude"));
  options.annotate = a.annotate;
  options.by_service = a.by_service;
  return options;
}

// "nothing matches --section 'vlan' --include 'name'", the filters as they apply.
std::string nothing_matches(const Arguments &a) {
  std::string text = "nothing matches";
  auto add = [&](const char *option, const std::string &pattern) {
    text += std::string(" ") + option + " '" + pattern + "'";
  };
  if (a.section) add("--section", *a.section);
  if (a.begin) add("--begin", *a.begin);
  for (const std::string &pattern : a.includes) add("--include", pattern);
  for (const std::string &pattern : a.excludes) add("--exclude", pattern);
  return text;
}

// Prints the answers; returns Exit::status when a service answered with a non-zero status,
// else Exit::no_match when the filters left no line.
Exit present(const Answers &answers, const Arguments &a) {
  View view = arrange(answers.responses);
  Format format = a.json ? Format::json : a.dot ? Format::dot : Format::text;
  std::ostringstream out;
  TextOptions options = text_options_of(a);
  bool matched = true;
  if (format == Format::json)
    print_json(out, view, answers.asking, interface_name, render_message);
  else if (format == Format::dot)
    print_dot(out, view);
  else
    matched = print_text_view(out, view, options, interface_name, render_message) > 0 ||
              !options.filtering();
  deliver(out.view(), a.output_options);

  if (!a.quiet)
    for (const Problem &problem : view.problems) note("note: " + describe(problem));
  Exit exit = Exit::ok;
  if (!matched) {
    note(nothing_matches(a));
    exit = Exit::no_match;
  }
  for (const Response &r : answers.responses)
    if (r.status != 0) {
      note("service " + std::to_string(r.sap) + " answered with status " + hex32(r.status) + " (" +
           acfg_status_str(r.status) + ")");
      exit = Exit::status;
    }
  return exit;
}

AskOptions ask_options(const Arguments &a) {
  AskOptions options;
  options.gathering.jobs = a.jobs;
  options.gathering.timeout_ms = a.timeout_ms;
  options.reply_sap = a.reply_sap;
  options.from_lists = a.all || a.feature;
  options.quiet = a.quiet;
  return options;
}

// The services that a command names, with the features the show tables give them: a
// list, those of one feature, or with --all (and for `services` by default) every service
// of the tables and of the transport domain. Those of --exclude-sap are not asked.
std::vector<TableService> services_of(const Arguments &a, const Filters &filters) {
  std::vector<TableService> services;
  if (a.feature) {
    services = table_services(a.feature);
  } else if (a.all || a.saps.empty()) {
    services = all_services();
  } else {
    const std::vector<TableService> tables = table_services();
    for (uint32_t sap : parse_number_list(a.saps, 1, UINT32_MAX, 256, "--sap")) {
      auto listed = std::find_if(tables.begin(), tables.end(),
                                 [&](const TableService &t) { return t.sap == sap; });
      services.push_back(listed != tables.end() ? *listed : TableService{sap, {}});
    }
  }
  const std::size_t named = services.size();
  std::erase_if(services, [&](const TableService &service) {
    const auto &excluded = filters.excluded_saps;
    return std::find(excluded.begin(), excluded.end(), service.sap) != excluded.end();
  });
  if (services.empty())
    throw Failure(Exit::usage,
                  named > 0   ? std::string("--exclude-sap leaves no service to ask")
                  : a.feature ? "--feature: no service serves feature " + std::to_string(*a.feature)
                              : std::string("no service is listed or bound"));
  return services;
}

std::vector<uint32_t> saps_of(const std::vector<TableService> &services) {
  std::vector<uint32_t> saps;
  for (const TableService &service : services) saps.push_back(service.sap);
  return saps;
}

std::vector<uint32_t> saps_of(const Arguments &a, const Filters &filters) {
  return saps_of(services_of(a, filters));
}

Answers answers_of(Asked &asked) {
  return {responses_of(asked.replies), std::move(asked.asking)};
}

Exit show_run(const Arguments &a) {
  const Filters filters = filters_of(a);
  Asked asked = ask_services(saps_of(a, filters), filters, ask_options(a));
  Exit exit = present(answers_of(asked), a);
  for (const std::string &line : asked.closing) note(line);
  return asked.exit != Exit::ok ? asked.exit : exit;
}

std::string sap_list(const std::vector<uint32_t> &saps) {
  std::string list;
  for (uint32_t sap : saps) list += " " + std::to_string(sap);
  return list;
}

std::string counted(std::size_t n, const char *what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The answers as they arrived, each service's chunk stream in the order asked, or one
// service's body; a partial capture (--partial) starts with the record of every service
// asked. What was written is said on standard output, or for a capture to standard
// output on standard error.
Exit capture(const Arguments &a) {
  const Filters filters = filters_of(a);
  const std::vector<uint32_t> saps = saps_of(a, filters);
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
  std::vector<uint32_t> answered, missing;
  for (const Outcome &outcome : asked.asking.outcomes)
    if (outcome.state == ServiceState::answered)
      answered.push_back(outcome.sap);
    else if (is_missing(outcome, asked.asking.from_lists))
      missing.push_back(outcome.sap);

  if (whole || a.partial) {
    uint64_t bytes = 0;
    std::size_t chunks = 0;
    auto write = [&](std::span<const uint8_t> part) {
      output.write(part);
      bytes += part.size();
    };
    if (!whole) write(partial_record(asked.asking));
    for (const Reply &reply : asked.replies) {
      if (!reply.stream) continue;
      if (a.body)
        write(reply.stream->body());
      else
        reply.stream->write_stream(write);
      chunks += reply.stream->chunks();
    }
    output.commit();
    std::string what = (a.body ? "the body of " : "") + counted(chunks, "chunk");
    if (!answered.empty())
      what += " from " + std::string(answered.size() == 1 ? "service" : "services") +
              sap_list(answered);
    if (!whole)
      what = "the record of a partial capture of " + counted(saps.size(), "service") +
             (answered.empty() ? "" : ", and " + what) + "; missing:" + sap_list(missing);
    std::ostream &report = output.is_standard_output() ? std::cerr : std::cout;
    if (!a.quiet || !whole)
      report << (output.is_standard_output() ? "acfgctl: " : "") << "wrote " << bytes
             << " bytes to " << output_name(a.output) << ": " << what << '\n';
  } else if (!answered.empty()) {
    note(output_name(a.output) +
         " not written: services are missing; --partial writes what "
         "answered, with a record of what did not");
  }
  for (const std::string &line : asked.closing) note(line);
  return asked.exit;
}

// The services named (by default every one of the show tables and the transport domain),
// asked now, each listed with what became of it; the exit code says whether all that
// count answered, as for show-run.
Exit services(const Arguments &a) {
  const Filters filters = filters_of(a);
  const std::vector<TableService> listed = services_of(a, filters);
  AskOptions options = ask_options(a);
  options.from_lists = a.all || a.feature || a.saps.empty();
  options.listing = true;
  Asked asked = ask_services(saps_of(listed), filters, options);
  std::ostringstream out;
  if (a.json)
    print_services_json(out, listed, asked.replies);
  else
    print_services(out, listed, asked.replies);
  deliver(out.view(), a.output_options);
  for (const std::string &line : asked.closing) note(line);
  return asked.exit;
}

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

// The answers a capture file holds, and what became of the services it asked.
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

// Says which services a partial capture misses and why, closing with what follows from it
// (aftermath, if any); returns the exit code that the missing services give.
Exit note_missing(const std::string &name, const Asking &asking, const std::string &aftermath) {
  const Exit exit = exit_of(asking);
  if (exit == Exit::ok) return exit;
  std::vector<uint32_t> missing;
  for (const Outcome &outcome : asking.outcomes)
    if (is_missing(outcome, asking.from_lists)) missing.push_back(outcome.sap);
  note(name + " is a partial capture: " + std::to_string(missing.size()) + " of the " +
       counted(asking.outcomes.size(), "service") + " asked " +
       (missing.size() == 1 ? "is" : "are") + " missing" + aftermath + ":" + sap_list(missing));
  for (const Outcome &outcome : asking.outcomes)
    if (is_missing(outcome, asking.from_lists)) note(name + ": " + outcome.reason);
  return exit;
}

Exit decode(const Arguments &a) {
  Answers answers = read_capture_file(a.input, a.body);
  Exit exit = present(answers, a);
  Exit whole = note_missing(input_name(a.input), answers.asking, "");
  return whole != Exit::ok ? whole : exit;
}

// The live side of a diff, as the operator named it.
std::string live_name(const Arguments &a) {
  if (a.all) return "live --all";
  if (a.feature) return "live --feature " + std::to_string(*a.feature);
  return "live --sap " + a.saps;
}

// Two captures, or a capture (before) and the live configuration (after). A service
// missing from a partial capture is left out of both sides, so that it shows as neither
// removed nor added, and the comparison is not whole.
Exit diff(const Arguments &a) {
  bool live = !a.saps.empty() || a.all || a.feature;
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
  const bool whole = (note_missing(before_name, before.asking, aftermath) == Exit::ok) &
                     (note_missing(after_name, after.asking, aftermath) == Exit::ok);
  std::set<uint32_t> left_out;
  for (const Answers *side : {&before, &after})
    for (const Outcome &outcome : side->asking.outcomes)
      if (is_missing(outcome, side->asking.from_lists)) left_out.insert(outcome.sap);
  for (Answers *side : {&before, &after})
    std::erase_if(side->responses, [&](const Response &r) { return left_out.contains(r.sap); });

  TextOptions options = text_options_of(a);
  Configuration a_side =
      filtered_configuration(arrange(before.responses), options, interface_name, render_message);
  Configuration b_side =
      filtered_configuration(arrange(after.responses), options, interface_name, render_message);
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
  output.escaped = look.colour;
  bool differ = print_diff(out, a_side, b_side, before_name, after_name, look);
  deliver(out.view(), output);
  if (!whole) return Exit::partial;
  return differ ? Exit::differ : Exit::equal;
}

// The commands an operator types, and the long names of their options, for the manual.
CommandTable command_table(const CLI::App &app) {
  CommandTable table;
  for (const CLI::App *command :
       app.get_subcommands([](const CLI::App *c) { return !c->get_group().empty(); })) {
    table.commands.push_back(command->get_name());
    std::set<std::string> &options = table.options_of[command->get_name()];
    for (const CLI::Option *option : command->get_options())
      for (const std::string &name : option->get_lnames())
        if (name != "help") options.insert("--" + name);
  }
  return table;
}

int run(int argc, char **argv) {
  CLI::App app("Asks services for their running configuration and prints it.", "acfgctl");
  app.set_version_flag("--version", ACFGCTL_VERSION);
  const std::string exit_codes = exit_codes_help(false);
  app.footer(exit_codes);
  app.require_subcommand(1);
  Arguments a;

  CLI::App *show = app.add_subcommand("show-run", "Print the running configuration of services");
  add_service_options(*show, a);
  add_asking_options(*show, a);
  add_format_options(*show, a);
  show->footer(exit_codes);

  CLI::App *cap =
      app.add_subcommand("capture", "Write the services' answers to a file, as they arrived");
  add_service_options(*cap, a);
  add(*cap, "--output", a.output)->required();
  add_flag(*cap, "--body", a.body);
  add_flag(*cap, "--partial", a.partial);
  add_flag(*cap, "--quiet", a.quiet);
  add_asking_options(*cap, a);
  cap->footer(exit_codes);

  CLI::App *dec = app.add_subcommand("decode", "Print a captured answer");
  dec->add_option("file", a.input,
                  "Capture to read (- for standard input): chunk streams, or a body with --body")
      ->required()
      ->type_name("FILE");
  add_flag(*dec, "--body", a.body);
  add_format_options(*dec, a);
  dec->footer(exit_codes);

  CLI::App *dif =
      app.add_subcommand("diff", "Compare two configurations as a replay of them would differ");
  dif->add_option("files", a.files,
                  "Capture files (- for standard input): before and after, or before only")
      ->expected(1, 2)
      ->type_name("FILE");
  add_flag(*dif, "--body", a.body);
  add_service_options(*dif, a);
  add_asking_options(*dif, a);
  add_text_filter_options(*dif, a);
  add(*dif, "--color", a.colour)
      ->check(CLI::IsMember(
          std::vector<std::string>(std::begin(colour_choices), std::end(colour_choices))));
  add_flag(*dif, "--quiet", a.quiet);
  add_terminal_options(*dif, a.output_options);
  dif->footer(exit_codes_help(true));

  CLI::App *list = app.add_subcommand(
      "services", "List the services and whether they answer now (exit 0 when all do)");
  add_service_options(*list, a);
  add_asking_options(*list, a);
  add_flag(*list, "--json", a.json);
  add_terminal_options(*list, a.output_options);
  list->footer(exit_codes);

  std::string completing;
  CLI::App *completion = add_completion_command(app, completing);
  std::string manual_template;
  CLI::App *manual = app.add_subcommand("manual", "Print the manual page made from a template");
  manual->group("");  // hidden: the build makes the installed page with it
  manual->add_option("template", manual_template, "The page's template")->required();

  try {
    app.parse(argc, argv);
    if (show->parsed() && !show->count("--sap") && !a.all && !a.feature)
      throw CLI::ValidationError("show-run needs --sap, --all or --feature");
    if (cap->parsed() && !cap->count("--sap") && !a.all && !a.feature)
      throw CLI::ValidationError("capture needs --sap, --all or --feature");
  } catch (const CLI::ParseError &error) {
    return report_usage(app, error);
  }

  if (completion->parsed()) {
    std::cout << (completing == "saps" ? bound_sap_words() : bash_completion(app));
    return static_cast<int>(Exit::ok);
  }
  if (manual->parsed()) {
    const std::vector<uint8_t> page_template = read_input(manual_template);
    std::cout << manual_page(
        {reinterpret_cast<const char *>(page_template.data()), page_template.size()},
        command_table(app));
    return static_cast<int>(Exit::ok);
  }
  if (dif->parsed()) {
    // 1 says that the configurations differ, so diff's own failures must not use it.
    try {
      return static_cast<int>(diff(a));
    } catch (const Failure &failure) {
      if (failure.exit != Exit::internal) throw;
      throw Failure(Exit::diff_trouble, failure.what());
    } catch (const std::exception &error) {
      throw Failure(Exit::diff_trouble, unexpected(error));
    }
  }
  Exit exit = show->parsed()   ? show_run(a)
              : cap->parsed()  ? capture(a)
              : list->parsed() ? services(a)
                               : decode(a);
  return static_cast<int>(exit);
}

}  // namespace
}  // namespace acfgctl

int main(int argc, char **argv) {
  try {
    return acfgctl::run(argc, argv);
  } catch (const acfgctl::Failure &failure) {
    std::cerr << "acfgctl: " << failure.what() << '\n';
    return static_cast<int>(failure.exit);
  } catch (const std::exception &error) {
    std::cerr << "acfgctl: " << acfgctl::unexpected(error) << '\n';
    return static_cast<int>(acfgctl::Exit::internal);
  }
}
