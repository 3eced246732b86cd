/*
 * Walks the CLI11 command tree and prints a bash script that completes it. words_of gathers the
 * words of one command, write_branch turns them into a branch of the script's case over commands,
 * and value_cases adds a second case over the option just before the cursor. Options, commands,
 * features, configuration types and colours are fixed text in the printed script, so a change to
 * them shows only once it is printed again. File names and SAPs are looked up at each completion,
 * the SAPs by running the "completion saps" command added here.
 */
#include "completion.h"

#include <set>
#include <sstream>
#include <vector>

#include "options.h"
#include "output.h"
#include "request.h"
#include "show_tables.h"
#include "transport.h"

namespace acfgctl {
namespace {

// The words that complete one command: its options, and its own commands.
struct Words {
  // Holds the names of subcommands too, since both are offered at the same place.
  std::string options;     // every option name
  std::string with_value;  // options that take a value, as a case pattern a|b|c
  bool file_positional = false;
};

// The separator goes only between words: "-o" then "--output" with "|" gives "-o|--output", which
// bash can take as a case pattern.
void add(std::string &list, const std::string &word, const char *separator) {
  list += (list.empty() ? "" : separator) + word;
}

// An empty group is how CLI11 hides a command, so the completion command itself is never offered.
std::vector<const CLI::App *> shown_commands(const CLI::App &app) {
  return app.get_subcommands([](const CLI::App *c) { return !c->get_group().empty(); });
}

// An option declared with both a positional name and a dashed one counts as an option here.
bool is_positional(const CLI::Option &option) {
  return option.get_positional() && !option.nonpositional();
}

// Short names come first, so back() is a long name whenever there is one. A pure positional gives
// an empty list, so callers skip those before using back().
std::vector<std::string> names_of(const CLI::Option &option) {
  std::vector<std::string> names;
  for (const std::string &name : option.get_snames()) names.push_back("-" + name);
  for (const std::string &name : option.get_lnames()) names.push_back("--" + name);
  return names;
}

Words words_of(const CLI::App &command) {
  Words words;
  for (const CLI::Option *option : command.get_options()) {
    if (is_positional(*option)) {
      if (option->get_type_name() == "FILE") words.file_positional = true;
      continue;
    }
    for (const std::string &name : names_of(*option)) {
      add(words.options, name, " ");
      // A flag expects no value, so its maximum is 0 and the word after it completes as usual.
      if (option->get_expected_max() > 0) add(words.with_value, name, "|");
    }
  }
  for (const CLI::App *sub : shown_commands(command)) add(words.options, sub->get_name(), " ");
  return words;
}

// One branch of the script's case over the command being completed.
void write_branch(std::ostream &out, const std::string &pattern, const Words &words) {
  out << "    " << pattern << ")\n"
      << "      words=\"" << words.options << "\"\n"
      << "      with_value=\"" << words.with_value << "\"\n"
      << "      file_positional=" << (words.file_positional ? 1 : 0) << " ;;\n";
}

// The words of the values that do not change while acfgctl runs.
std::string feature_words() {
  // The set drops features that several services share and puts the rest in ascending order.
  std::set<int32_t> features;
  for (const TableService &service : table_services())
    features.insert(service.features.begin(), service.features.end());
  std::string words;
  for (int32_t feature : features) add(words, std::to_string(feature), " ");
  return words;
}

std::string config_type_words() {
  std::string words;
  for (int32_t type : cfg_types) add(words, std::to_string(type), " ");
  return words;
}

std::string colour_words() {
  std::string words;
  for (std::string_view when : colour_choices) add(words, std::string(when), " ");
  return words;
}

// The branch of the script's case over the option before the word, for values that
// its row says how to complete.
std::string value_branch(Completes completes) {
  switch (completes) {
    case Completes::file:
      return "_acfgctl_files";
    case Completes::saps:
      // Runs the program as the operator typed it. The outer quotes keep its output one argument,
      // which the list function splits into words itself.
      return "_acfgctl_list \"$(\"${COMP_WORDS[0]}\" completion saps 2>/dev/null)\"";
    case Completes::feature:
      return "COMPREPLY=($(compgen -W \"" + feature_words() + "\" -- \"$cur\"))";
    case Completes::config_type:
      return "COMPREPLY=($(compgen -W \"" + config_type_words() + "\" -- \"$cur\"))";
    case Completes::colour:
      return "COMPREPLY=($(compgen -W \"" + colour_words() + "\" -- \"$cur\"))";
    case Completes::nothing:
      // The empty result makes value_cases write no branch; the script then offers nothing after
      // such an option.
      break;
  }
  return "";
}

// "-o|--output) _acfgctl_files ;;" and the like, for every option of any command whose
// value completes.
std::string value_cases(const CLI::App &app) {
  std::set<std::string> written;
  std::string cases;
  for (const CLI::App *command : shown_commands(app))
    for (const CLI::Option *option : command->get_options()) {
      if (is_positional(*option) || option->get_expected_max() == 0) continue;
      const std::vector<std::string> names = names_of(*option);
      const std::string branch = value_branch(option_row(names.back()).completes);
      // An option that several commands share gets one branch, with the names its first command
      // gives it. The empty test comes first so that only options with a branch are recorded.
      if (branch.empty() || !written.insert(names.back()).second) continue;
      std::string pattern;
      for (const std::string &name : names) add(pattern, name, "|");
      cases += "      " + pattern + ") " + branch + " ;;\n";
    }
  return cases;
}

}  // namespace

std::string bash_completion(const CLI::App &app) {
  const std::string name = app.get_name();
  std::string commands;
  // Becomes a case pattern in the script, so app needs at least one shown command: bash rejects an
  // empty pattern.
  for (const CLI::App *sub : shown_commands(app)) add(commands, sub->get_name(), "|");

  // In the list function, "2001,20" splits into before "2001," and last "20". Of 2001 and 2002
  // only 2002 is still offered, and -P puts "2001," back in front. The commas around each word
  // keep 200 from matching inside 2001.
  std::ostringstream out;
  out << "# bash completion for " << name << ", written by `" << name
      << " completion bash` from its tables.\n"
      << "\n"
      << "# File names, one word each however many blanks they hold; bash quotes them.\n"
      << "_" << name << "_files() {\n"
      << "  compopt -o filenames 2>/dev/null\n"
      << "  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      << "}\n"
      << "\n"
      << "# The words given, as the next item of the comma-separated list being typed, but\n"
      << "# for the items it holds already.\n"
      << "_" << name << "_list() {\n"
      << "  local before=\"\" last=\"$cur\" word offered=\"\"\n"
      << "  [[ \"$cur\" == *,* ]] && before=\"${cur%,*},\" last=\"${cur##*,}\"\n"
      << "  for word in $1; do\n"
      << "    [[ \",$before\" == *\",$word,\"* ]] || offered+=\" $word\"\n"
      << "  done\n"
      << "  COMPREPLY=($(compgen -P \"$before\" -W \"$offered\" -- \"$last\"))\n"
      << "}\n"
      << "\n"
      << "_" << name << "() {\n"
      << "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      << "  local command=\"\" i words with_value file_positional\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    case \"${COMP_WORDS[i]}\" in\n"
      << "      " << commands << ") command=\"${COMP_WORDS[i]}\"; break ;;\n"
      << "    esac\n"
      << "  done\n"
      << "  case \"$command\" in\n";
  // The empty pattern serves while no command stands before the cursor.
  write_branch(out, "\"\"", words_of(app));
  for (const CLI::App *sub : shown_commands(app))
    write_branch(out, sub->get_name(), words_of(*sub));
  // The option before the cursor is tested first, and its case ends in return, so option names are
  // never offered where a value belongs. The bars around prev make it match whole names only. A
  // word starting with "-" completes as an option even where a file may stand.
  out << "  esac\n"
      << "  COMPREPLY=()\n"
      << "  if [[ -n \"$with_value\" && \"|$with_value|\" == *\"|$prev|\"* ]]; then\n"
      << "    case \"$prev\" in\n"
      << value_cases(app) << "    esac\n"
      << "    return 0\n"
      << "  fi\n"
      << "  if [[ \"$cur\" != -* && $file_positional == 1 ]]; then\n"
      << "    _" << name << "_files\n"
      << "  else\n"
      << "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      << "  fi\n"
      << "}\n"
      << "complete -F _" << name << " " << name << "\n";
  return out.str();
}

std::string bound_sap_words() {
  std::string words;
  for (uint32_t sap : bound_saps())
    if (!is_own_sap(sap)) words += std::to_string(sap) + "\n";
  return words;
}

// CLI11 keeps a reference to `what` and fills it while parsing, so it must outlive the parse. The
// word "saps" is also spelled out in value_branch, and the two must agree.
CLI::App *add_completion_command(CLI::App &app, std::string &what) {
  CLI::App *command = app.add_subcommand("completion", "Print a shell completion script");
  command->group("");  // hidden: packages install the script, operators need not type this
  command->add_option("what", what, "bash: the script; saps: the SAPs bound now")
      ->required()
      ->check(CLI::IsMember({"bash", "saps"}));
  return command;
}

}  // namespace acfgctl
