#include "element_lines.h"

#include <optional>

namespace acfgctl {
namespace {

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

std::string without_final_newline(const std::string &line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

void append_lines(std::string &out, const std::string &text) {
  out += text;
  if (!text.empty() && text.back() != '\n') out += '\n';
}

ElementLines lines_of(const Element &element, const InterfaceNamer &name_of,
                      const MessageRenderer &render) {
  ElementLines lines;
  lines.source = {element.sap, element.ref};
  add_own_lines(lines.own, element.text, lines.source);
  if (element.is_tlv != 0 && element.message)
    add_own_lines(lines.own, rendered(*element.message, render), lines.source);
  lines.keyed = keyed_pieces(element, name_of, render);
  return lines;
}

}  // namespace acfgctl
