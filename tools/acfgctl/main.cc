// acfgctl: plays the configuration manager. It asks services for their running
// configuration over the message transport and prints it, captures an answer to a file,
// or decodes a captured answer offline. This file is its command line; the commands are
// in commands.h.
#include <CLI/CLI.hpp>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "completion.h"
#include "exit_codes.h"
#include "failure.h"
#include "files.h"
#include "manual.h"
#include "options.h"
#include "usage.h"

namespace acfgctl {
namespace {

// CLI11 takes an empty string from a validator as acceptance and any other as the error message. A
// text of exactly the given length passes.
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
