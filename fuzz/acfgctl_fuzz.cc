// acfgctl's decode-and-print path on arbitrary bytes, as `acfgctl decode` meets a capture
// file: the input is read as chunk streams (after the record of a partial capture, when it
// starts with one) and as a bare body, and whatever decodes is merged and printed as text
// (also annotated, and by service), as JSON and as DOT, and escaped as for a terminal.
// Command messages in it go through the command-line library's renderer.
//
// The seed corpus holds captures of more than one chunk (over 64 KiB), so that libFuzzer,
// which takes its input limit from the largest seed, reaches whole chunks and the bodies
// they make.
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

#include "capture_file.h"
#include "escape.h"
#include "failure.h"
#include "interface_name.h"
#include "printers.h"
#include "render.h"
#include "text_view.h"
#include "view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (bool is_body : {false, true}) {
    acfgctl::Answers answers;
    try {
      answers = acfgctl::read_capture(bytes, is_body);
    } catch (const acfgctl::Failure &) {
      continue;  // refused with a message, as acfgctl would
    }
    const acfgctl::View view = acfgctl::arrange(answers.responses);
    std::ostringstream out;
    for (auto [annotate, by_service] : {std::pair{false, false}, {true, false}, {false, true}}) {
      acfgctl::TextOptions options;
      options.annotate = annotate;
      options.by_service = by_service;
      acfgctl::print_text_view(out, view, options, acfgctl::interface_name,
                               acfgctl::render_message);
    }
    acfgctl::print_json(out, view, answers.asking, acfgctl::interface_name,
                        acfgctl::render_message);
    acfgctl::print_dot(out, view);
    const std::string shown = acfgctl::escape_controls(out.view());
    if (shown.size() < out.view().size()) __builtin_trap();  // escaping only ever adds
  }
  return 0;
}
