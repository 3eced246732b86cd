#include <algorithm>
#include <map>

#include "natural_order.h"
#include "printers.h"

namespace acfgctl {
namespace {

// The pieces of one section, in the order they are printed under its opening line.
using Sections = std::map<std::string, std::vector<std::string>>;

std::string without_final_newline(const std::string &line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

// A message's rendered text; a comment line for one that cannot be rendered, and for the
// empty message of an entry whose service had no valid message to send.
std::string rendered(const std::vector<uint8_t> &message, const MessageRenderer &render) {
  if (message.empty()) return "  ! no command message\n";
  if (std::optional<std::string> text = render(message)) return *text;
  return "  ! command message, " + std::to_string(message.size()) + " bytes, not rendered\n";
}

// A section's body as it is printed under its opening line. Text rendered from a command
// tree starts at depth 0, flush left, as the library stores it; such a piece is indented by
// one level as a whole, so that its own nesting is kept.
std::string as_section_body(const std::string &piece) {
  if (piece.empty() || piece.front() == ' ') return piece;
  std::string body;
  body.reserve(piece.size() + piece.size() / 8);
  size_t at = 0;
  while (at < piece.size()) {
    size_t end = piece.find('\n', at);
    end = end == std::string::npos ? piece.size() : end + 1;
    if (end - at > 1) body += "  ";  // empty lines stay empty
    body.append(piece, at, end - at);
    at = end;
  }
  return body;
}

Sections gather_sections(const Element &element, const InterfaceNamer &name_of,
                         const MessageRenderer &render) {
  Sections sections;
  for (const Key &key : element.keys) {
    auto &pieces = sections[without_final_newline(key.line)];
    // A plain key registers its own line as its body; print that line once.
    if (key.lines != key.line) pieces.push_back(key.lines);
  }
  for (const KeyString &key_string : element.key_strings)
    sections[without_final_newline(key_string.line)].push_back(key_string.text);
  for (const InterfaceEntry &entry : element.interfaces)
    sections["interface " + name_of(entry.ifindex)].push_back(
        entry.message ? rendered(*entry.message, render) : entry.text);
  return sections;
}

void print_lines(std::ostream &out, const std::string &text) {
  if (text.empty()) return;
  out << text;
  if (text.back() != '\n') out << '\n';
}

}  // namespace

void print_text(std::ostream &out, const View &view, const InterfaceNamer &name_of,
                const MessageRenderer &render) {
  for (const Element *element : view.elements) {
    print_lines(out, element->text);
    if (element->is_tlv != 0 && element->message)
      print_lines(out, rendered(*element->message, render));
    Sections sections = gather_sections(*element, name_of, render);
    std::vector<const Sections::value_type *> in_order;
    for (const auto &section : sections) in_order.push_back(&section);
    std::stable_sort(in_order.begin(), in_order.end(),
                     [](auto *a, auto *b) { return natural_less(a->first, b->first); });
    for (const auto *section : in_order) {
      out << section->first << '\n';
      for (const std::string &piece : section->second) print_lines(out, as_section_body(piece));
    }
  }
}

}  // namespace acfgctl
