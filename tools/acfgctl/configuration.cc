#include "configuration.h"

#include <algorithm>
#include <map>

#include "natural_order.h"

namespace acfgctl {
namespace {

std::string without_final_newline(const std::string &line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

void append_lines(std::string &out, const std::string &text) {
  out += text;
  if (!text.empty() && text.back() != '\n') out += '\n';
}

// Text made at depth 0 under its heading, moved one level in as a whole; empty lines stay
// empty.
std::string one_level_in(const std::string &text) {
  std::string moved;
  moved.reserve(text.size() + text.size() / 8);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text[at] != '\n') moved += "  ";
    moved.append(text, at, end - at);
    at = end;
  }
  return moved;
}

// A message's rendered text, flush left; a comment line for one that cannot be rendered,
// and for the empty message of an entry whose service had no valid message to send.
std::string rendered(const std::vector<uint8_t> &message, const MessageRenderer &render) {
  if (message.empty()) return "! no command message\n";
  if (std::optional<std::string> text = render(message)) return *text;
  return "! command message, " + std::to_string(message.size()) + " bytes, not rendered\n";
}

// The service rendered a command tree into the element: the library keeps the message it
// rendered last, and adds the text at depth 0.
bool rendered_by_service(const Element &element) {
  return element.message && element.is_tlv == 0;
}

// An element's own lines, cut into sections at each line that starts flush left.
void add_own_lines(std::vector<Section> &sections, const std::string &text, const Source &source) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    bool opens = text[at] != ' ' && text[at] != '\t' && text[at] != '\n';
    if (opens || sections.empty()) {
      Section section;
      if (opens) section.heading = without_final_newline(text.substr(at, end - at));
      section.body.push_back({source, ""});
      sections.push_back(std::move(section));
      if (opens) {
        at = end;
        continue;
      }
    }
    sections.back().body.back().text.append(text, at, end - at);
    at = end;
  }
}

std::vector<Section> own_sections(const Element &element, const MessageRenderer &render) {
  Source source{element.sap, element.ref};
  std::vector<Section> sections;
  add_own_lines(sections, element.text, source);
  if (element.is_tlv != 0 && element.message)
    add_own_lines(sections, rendered(*element.message, render), source);
  return sections;
}

// The element's pieces of each keyed section, by heading: the body of its key, the text
// gathered under the key line, and for "interface NAME" its entry for that interface.
std::map<std::string, std::string> keyed_pieces(const Element &element,
                                                const InterfaceNamer &name_of,
                                                const MessageRenderer &render) {
  bool made_flush_left = rendered_by_service(element);
  auto as_body = [&](const std::string &text) {
    return made_flush_left ? one_level_in(text) : text;
  };
  std::map<std::string, std::string> pieces;
  for (const Key &key : element.keys) {
    std::string &piece = pieces[without_final_newline(key.line)];
    // A plain key registers its own line as its body; that line is the heading.
    if (key.lines != key.line) append_lines(piece, as_body(key.lines));
  }
  for (const KeyString &key_string : element.key_strings)
    append_lines(pieces[without_final_newline(key_string.line)], as_body(key_string.text));
  for (const InterfaceEntry &entry : element.interfaces)
    append_lines(
        pieces["interface " + name_of(entry.ifindex)],
        entry.message ? one_level_in(rendered(*entry.message, render)) : as_body(entry.text));
  return pieces;
}

}  // namespace

Configuration merge(const View &view, const InterfaceNamer &name_of,
                    const MessageRenderer &render) {
  // Sections are laid out as runs: one of an element's own lines, or of keyed sections
  // that no own lines separate, which are sorted once everything is in.
  std::vector<Section> sections;
  std::vector<std::vector<std::size_t>> runs;
  std::map<std::string, std::size_t> keyed_at;
  bool in_keyed_run = false;

  for (const Element *element : view.elements) {
    std::vector<Section> own = own_sections(*element, render);
    if (!own.empty()) {
      runs.emplace_back();
      for (Section &section : own) {
        runs.back().push_back(sections.size());
        sections.push_back(std::move(section));
      }
      in_keyed_run = false;
    }
    Source source{element->sap, element->ref};
    for (auto &[heading, piece] : keyed_pieces(*element, name_of, render)) {
      auto [found, is_new] = keyed_at.try_emplace(heading, sections.size());
      if (!is_new) {
        sections[found->second].body.push_back({source, std::move(piece)});
        continue;
      }
      if (!in_keyed_run) runs.emplace_back();
      in_keyed_run = true;
      runs.back().push_back(sections.size());
      sections.push_back({heading, true, {{source, std::move(piece)}}});
    }
  }

  Configuration configuration;
  configuration.sections.reserve(sections.size());
  for (std::vector<std::size_t> &run : runs) {
    if (sections[run.front()].keyed)
      std::stable_sort(run.begin(), run.end(), [&](std::size_t a, std::size_t b) {
        return natural_less(*sections[a].heading, *sections[b].heading);
      });
    for (std::size_t i : run) configuration.sections.push_back(std::move(sections[i]));
  }
  return configuration;
}

std::string section_text(const Section &section) {
  std::string text;
  if (section.heading) text += *section.heading + '\n';
  for (const Contribution &contribution : section.body) append_lines(text, contribution.text);
  return text;
}

}  // namespace acfgctl
