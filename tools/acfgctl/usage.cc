/*
 * Turns an exception from CLI11's parser into an exit code and, for errors, two lines on standard
 * error. Requests that end in success, such as help, go back to CLI11 to print. Other texts pass
 * through a table of patterns that rewords them, unless no command was chosen where one is
 * required: then the message is built from the leftover arguments and the list of visible
 * commands.
 */
#include "usage.h"

#include <iostream>
#include <regex>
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

// CLI11's own texts said as acfgctl says things ("--timeout: 0 is out of range 1-3600000",
// as for the lists it reads itself); a text of another form stays as it is.
std::string in_own_words(const std::string &text) {
  struct OwnWords {
    std::regex text;
    const char *words;
  };
  // The first pattern that matches the whole text wins, so narrow forms stand before broad ones:
  // "--timeout: Value 0 not in range 1 to 3600000" gives "--timeout: 0 is out of range 1-3600000",
  // while "Value abc" falls to the next entry. Being static, the table compiles its regexes once.
  static const OwnWords own_words[] = {
      {std::regex("^(.+): Value (-?[0-9]+) not in range (.+) to (.+)$"),
       "$1: $2 is out of range $3-$4"},
      {std::regex("^(.+): Value (.*) not in range .*$"), "$1: \"$2\" is not a number"},
      {std::regex("^Could not convert: (.+) = (.*)$"), "$1: \"$2\" is not a number"},
      {std::regex("^(.+): (.*) not in \\{(.*)\\}$"), "$1: \"$2\" is none of $3"},
      {std::regex("^(.+): [0-9]+ required \\S+ missing$"), "$1 needs a value"},
      {std::regex("^(.+): At Most ([0-9]+) required but received ([0-9]+)$"),
       "$1: at most $2, not $3"},
      {std::regex("^The following argument was not expected: (-.*)$"), "unknown option $1"},
      {std::regex("^The following argument was not expected: (.*)$"), "unexpected argument \"$1\""},
      {std::regex("^The following arguments were not expected: (.*)$"), "unexpected arguments: $1"},
      {std::regex("^(\\S+) excludes (\\S+)$"), "$1 and $2 cannot be used together"},
  };
  for (const OwnWords &words : own_words)
    if (std::regex_match(text, words.text))
      return std::regex_replace(text, words.text, words.words);
  return text;
}

}  // namespace

int report_usage(CLI::App &app, const CLI::ParseError &error) {
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);

  std::string what = in_own_words(error.what());
  std::string help = app.get_name();
  std::vector<CLI::App *> chosen = app.get_subcommands();
  // CLI11 raises the same error for a missing command and an unknown one; arguments left unparsed
  // tell them apart, the first being taken as the command.
  if (chosen.empty() && dynamic_cast<const CLI::RequiredError *>(&error) != nullptr) {
    std::vector<std::string> rest = app.remaining();
    what = rest.empty()
               ? "a command is required: " + command_list(app)
               : "unknown command \"" + rest.front() + "\"; the commands are " + command_list(app);
  }
  // With a command chosen, the hint names it too, as in "acfgctl NAME --help".
  for (const CLI::App *command : chosen) help += " " + command->get_name();
  std::cerr << app.get_name() << ": " << what << "\n"
            << "Try '" << help << " --help' for more information.\n";
  return static_cast<int>(Exit::usage);
}

}  // namespace acfgctl
