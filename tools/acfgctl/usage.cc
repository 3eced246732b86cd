/*
 * Turns a parse exception into a message and an exit code, replacing the library's wording where
 * no command was recognised.
 */
#include "usage.h"

#include <iostream>
#include <string>
#include <vector>

#include "failure.h"

namespace acfgctl {
namespace {

// The commands an operator may type; hidden ones (no group) are left out.
std::string command_list(const CLI::App &app) {
  std::string list;
  for (const CLI::App *command :
       app.get_subcommands([](const CLI::App *c) { return !c->get_group().empty(); }))
    list += (list.empty() ? "" : ", ") + command->get_name();
  return list;
}

}  // namespace

int report_usage(CLI::App &app, const CLI::ParseError &error) {
  // Help and version requests also arrive as exceptions, with a success code; the library prints
  // those itself.
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);

  std::string what = error.what();
  std::string help = app.get_name();
  // Without a filter this gives the subcommands that were parsed, not all that exist.
  std::vector<CLI::App *> chosen = app.get_subcommands();
  // With no command chosen, a leftover word is reported as an unknown command; with none left
  // over, the command is missing.
  if (chosen.empty() && dynamic_cast<const CLI::RequiredError *>(&error) != nullptr) {
    std::vector<std::string> rest = app.remaining();
    what = rest.empty()
               ? "a command is required: " + command_list(app)
               : "unknown command \"" + rest.front() + "\"; the commands are " + command_list(app);
  }
  // Points at the help of the chosen command, such as "acfgctl services --help".
  for (const CLI::App *command : chosen) help += " " + command->get_name();
  std::cerr << app.get_name() << ": " << what << "\n"
            << "Try '" << help << " --help' for more information.\n";
  return static_cast<int>(Exit::usage);
}

}  // namespace acfgctl
