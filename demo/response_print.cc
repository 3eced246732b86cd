// The requester's side of the answer: each chunk goes to the reassembly as it arrives,
// the body is decoded into records, and the configuration is printed element by element,
// its sections in the natural order of their key lines. Large tables show their first
// sections only, and long sections their first lines.
#include "response_print.h"

#include <acfg/acfg.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cli_ifname.h"

namespace {

// Both limits apply to each print_sections call, so an element shows up to three sections from
// each of its three tables. A section's head is printed in addition to its eight body lines.
constexpr size_t kSectionsShown = 3;
constexpr size_t kBodyLinesShown = 8;

// A section as printed: its opening line and the lines under it.
struct Section {
  // Both members are views that own nothing, so the text behind them must outlive the printing.
  std::string_view head;
  std::string_view body;
};

void print_line_block(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (text.back() != '\n') std::putchar('\n');
}

// A section's body, cut after its first kBodyLinesShown lines with a count of the rest.
void print_body(std::string_view body) {
  size_t shown = 0, lines = 0;
  while (shown < body.size() && lines < kBodyLinesShown) {
    const size_t eol = body.find('\n', shown);
    // A last line without a newline still counts as a line, and the cut then falls at the end of
    // the body.
    shown = eol == std::string_view::npos ? body.size() : eol + 1;
    ++lines;
  }
  print_line_block(body.substr(0, shown));
  const std::string_view rest = body.substr(shown);
  if (rest.empty()) return;
  // Newlines count the finished lines, and an unfinished last line adds one: a rest of two lines
  // with only the first terminated gives 1 + 1 = 2.
  const size_t more = static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')) +
                      (rest.back() != '\n' ? 1 : 0);
  std::printf("  ... and %zu more lines\n", more);
}

bool is_digit(char c) {
  // The cast matters because isdigit is undefined for negative char values other than EOF.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Text order in which a run of digits counts as its number: "vlan 2" before "vlan 10".
bool natural_less(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      // The search yields npos when the digits run to the end of the text, so min clamps it to the
      // size.
      const size_t a_end = std::min(a.find_first_not_of("0123456789", i), a.size());
      const size_t b_end = std::min(b.find_first_not_of("0123456789", j), b.size());
      std::string_view x = a.substr(i, a_end - i), y = b.substr(j, b_end - j);
      // Without leading zeros the longer run is the larger number, so nothing is converted and no
      // length can overflow. For "vlan 2" and "vlan 10" the runs have sizes 1 and 2, which puts
      // "vlan 2" first.
      x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
      y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      // Equal numbers may differ in length, as "007" and "7" do, so each index moves to the end of
      // its own run.
      i = a_end;
      j = b_end;
    } else if (a[i] != b[j]) {
      return a[i] < b[j];
    } else {
      ++i, ++j;
    }
  }
  // At least one text is used up here, and it sorts first if the other has characters left. If
  // both are used up, neither is less.
  return a.size() - i < b.size() - j;
}

void print_sections(const char *what, std::vector<Section> sections) {
  if (sections.empty()) return;
  // Sorting comes before the cut, so the sections shown are the first in natural order. Heads that
  // compare equal, such as "vlan 7" and "vlan 07", keep their order of arrival.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const Section &a, const Section &b) { return natural_less(a.head, b.head); });
  std::printf("! %zu %s\n", sections.size(), what);
  for (size_t i = 0; i < sections.size() && i < kSectionsShown; ++i) {
    print_line_block(sections[i].head);
    print_body(sections[i].body);
  }
  if (sections.size() > kSectionsShown)
    std::printf("  ... and %zu more\n", sections.size() - kSectionsShown);
}

void print_element(const acfg_rsp_elem &e) {
  std::printf("! element %u/%u, flags 0x%x, %u dependencies:", e.uuid, e.elem_id, e.flags,
              e.dep_count);
  for (uint32_t i = 0; i < e.dep_count; ++i)
    std::printf(" %u/%u%s", e.deps[i].dep_uuid, e.deps[i].dep_elem_id,
                e.deps[i].conditional ? " (conditional)" : "");
  std::putchar('\n');
  print_line_block({e.text, e.text_len});
  if (e.saved_msg != nullptr)
    std::printf("! saved command message, %u bytes%s\n", e.saved_msg_len,
                e.is_tlv ? ", for the requester to render" : "");

  std::vector<Section> keys, keystrs;
  for (uint32_t i = 0; i < e.key_count; ++i) {
    const std::string_view key(e.keys[i].key, e.keys[i].key_len);
    const std::string_view lines(e.keys[i].lines, e.keys[i].lines_len);
    // When the lines are just the key itself, the body is left empty, or the same line would
    // appear as both head and body.
    keys.push_back({key, lines == key ? std::string_view() : lines});  // a plain key line
  }
  for (uint32_t i = 0; i < e.keystr_count; ++i)
    keystrs.push_back(
        {{e.keystrs[i].key, e.keystrs[i].key_len}, {e.keystrs[i].text, e.keystrs[i].text_len}});
  print_sections("keyed lines", std::move(keys));
  print_sections("sections", std::move(keystrs));

  // Sized once and never grown: the sections hold views into these strings, which a reallocation
  // could leave dangling.
  std::vector<std::string> heads(e.intf_count);
  std::vector<Section> intfs;
  for (uint32_t i = 0; i < e.intf_count; ++i) {
    char name[IFNAME_MAX];
    ifindex_to_name(name, sizeof name, e.intfs[i].ifindex);
    heads[i] = std::string("interface ") + name;
    const auto *text = static_cast<const char *>(e.intfs[i].data);
    intfs.push_back({heads[i], e.intfs[i].kind == ACFG_RSP_INTF_TEXT
                                   ? std::string_view(text, e.intfs[i].size)
                                   : std::string_view("(command message)")});
  }
  print_sections("per-interface entries", std::move(intfs));
}

}  // namespace

uint32_t response_receive(msg_handle_t *handle, int timeout_ms, acfg_rsp_reasm *r,
                          unsigned *chunks) {
  const uint8_t *body = nullptr;
  uint32_t size = 0, status;
  // The reassembly is asked before each wait, so a body that is already complete returns without
  // receiving anything.
  while ((status = acfg_rsp_reasm_body_get(r, &body, &size)) == ACFG_E_RSP_INCOMPLETE) {
    msg_t *m = msg_recv(handle, timeout_ms);
    if (m == nullptr) return ACFG_E_RSP_INCOMPLETE;
    status =
        acfg_rsp_reasm_chunk_add(r, msg_opcode_get(m), msg_payload_get(m), msg_payload_size(m));
    // Freed before the status is examined, so every path out of the loop body has released the
    // message.
    msg_free(m);
    if (status == ACFG_E_RSP_OPCODE) continue;  // not part of the answer
    if (status != ACFG_OK) return status;
    // Only added to, never reset, so the caller sets the starting value.
    ++*chunks;
  }
  return status;
}

uint32_t response_print(acfg_rsp_reasm *r, unsigned chunks) {
  const uint8_t *body = nullptr;
  uint32_t size = 0;
  uint32_t status = acfg_rsp_reasm_body_get(r, &body, &size);
  acfg_rsp_decoded *decoded = nullptr;
  uint32_t fault = 0;
  if (status == ACFG_OK) {
    std::printf("requester: received %u bytes in %u chunks from SAP %u\n", size, chunks,
                acfg_rsp_reasm_sap_get(r));
    // This overwrites status, so the test below catches a missing body and a failed decode alike.
    status = acfg_rsp_body_decode(body, size, &decoded, &fault);
  }
  if (status == ACFG_OK) {
    // The status printed here is the one carried in the answer; it does not change the return
    // value.
    std::printf("requester: status %u, %u elements\n", decoded->status, decoded->elem_count);
    for (uint32_t i = 0; i < decoded->elem_count; ++i) print_element(decoded->elems[i]);
  } else {
    std::printf("requester: no answer: %s (body offset %u)\n", acfg_status_str(status), fault);
  }
  // Released only after printing, because the printed sections view text held by the decoded
  // elements.
  acfg_rsp_decoded_cleanup(decoded);
  return status;
}
