/*
 * Turns a CLI11 command table into a bash script. For the application and each shown command,
 * words_of collects the words to offer, and write_branch stores them as shell variables in one
 * branch of a case. The fixed shell code around the branches first finds which command the line
 * names, then uses that branch's variables to choose between file names, words and nothing.
 */
#include "completion.h"

#include <sstream>
#include <vector>

namespace acfgctl {
namespace {

// The words that complete one command: its options, and its own commands.
struct Words {
  std::string options;       // every option name
  std::string with_value;    // options that take a value, as a case pattern a|b|c
  std::string file_options;  // those whose value is a file
  bool file_positional = false;
};

// The separator goes only between words: adding -o and then --out with "|" gives -o|--out.
void add(std::string &list, const std::string &word, const char *separator) {
  list += (list.empty() ? "" : separator) + word;
}

// An empty group is how CLI11 hides a command, so hidden ones are neither offered nor given a
// branch.
std::vector<const CLI::App *> shown_commands(const CLI::App &app) {
  return app.get_subcommands([](const CLI::App *c) { return !c->get_group().empty(); });
}

Words words_of(const CLI::App &command) {
  Words words;
  for (const CLI::Option *option : command.get_options()) {
    // An option declared with both a positional and a dashed name goes on to the code below,
    // because its dashed names still have to be completed.
    if (option->get_positional() && !option->nonpositional()) {
      if (option->get_type_name() == "FILE") words.file_positional = true;
      continue;
    }
    std::vector<std::string> names;
    for (const std::string &name : option->get_snames()) names.push_back("-" + name);
    for (const std::string &name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string &name : names) {
      add(words.options, name, " ");
      if (option->get_expected_max() == 0) continue;  // a flag
      add(words.with_value, name, "|");
      if (option->get_type_name() == "FILE") add(words.file_options, name, "|");
    }
  }
  // For the application itself this puts the command names among the words offered before a
  // command is typed.
  for (const CLI::App *sub : shown_commands(command)) add(words.options, sub->get_name(), " ");
  return words;
}

// One branch of the script's case over the command being completed.
void write_branch(std::ostream &out, const std::string &pattern, const Words &words) {
  out << "    " << pattern << ")\n"
      << "      words=\"" << words.options << "\"\n"
      << "      with_value=\"" << words.with_value << "\"\n"
      << "      file_options=\"" << words.file_options << "\"\n"
      << "      file_positional=" << (words.file_positional ? 1 : 0) << " ;;\n";
}

}  // namespace

std::string bash_completion(const CLI::App &app) {
  const std::string name = app.get_name();
  std::string commands;
  for (const CLI::App *sub : shown_commands(app)) add(commands, sub->get_name(), "|");

  std::ostringstream out;
  out << "# bash completion for " << name << ", written by `" << name
      << " completion bash` from its command table.\n"
      << "_" << name << "() {\n"
      << "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      << "  local command=\"\" i words with_value file_options file_positional\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    case \"${COMP_WORDS[i]}\" in\n"
      << "      " << commands << ") command=\"${COMP_WORDS[i]}\"; break ;;\n"
      << "    esac\n"
      << "  done\n"
      << "  case \"$command\" in\n";
  // The script's command variable stays empty when no earlier word is a command name, and this
  // branch matches that.
  write_branch(out, "\"\"", words_of(app));
  for (const CLI::App *sub : shown_commands(app))
    write_branch(out, sub->get_name(), words_of(*sub));
  // The bars around list and word make the match whole: in |-o|--out| the word --out is found but
  // --ou is not. The -n test matters when with_value and prev are both empty, since || would then
  // match itself. Returning with COMPREPLY empty offers nothing for a value that is not a file. A
  // word starting with a dash completes as an option even where the command takes files.
  out << "  esac\n"
      << "  COMPREPLY=()\n"
      << "  if [[ -n \"$with_value\" && \"|$with_value|\" == *\"|$prev|\"* ]]; then\n"
      << "    [[ \"|$file_options|\" == *\"|$prev|\"* ]] && COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      << "    return 0\n"
      << "  fi\n"
      << "  if [[ \"$cur\" != -* && $file_positional == 1 ]]; then\n"
      << "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      << "  else\n"
      << "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      << "  fi\n"
      << "}\n"
      << "complete -o filenames -F _" << name << " " << name << "\n";
  return out.str();
}

// The option is bound to shell by reference, so that string must outlive the parsing of app.
CLI::App *add_completion_command(CLI::App &app, std::string &shell) {
  CLI::App *command = app.add_subcommand("completion", "Print a shell completion script");
  command->group("");  // hidden: packages install the script, operators need not type this
  command->add_option("shell", shell, "The shell: bash")
      ->required()
      ->check(CLI::IsMember({"bash"}));
  return command;
}

}  // namespace acfgctl
