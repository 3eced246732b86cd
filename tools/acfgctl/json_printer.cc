#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>

#include "escape.h"
#include "natural_order.h"
#include "printers.h"

namespace acfgctl {
namespace {

using Json = nlohmann::ordered_json;

std::string hex(std::span<const uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 0xF];
  }
  return text;
}

// A text of a service under field; one that is not UTF-8, which JSON cannot carry, also
// as its bytes in hexadecimal under field + "_hex", so that nothing of it is lost.
void put_text(Json &j, const std::string &field, const std::string &text) {
  j[field] = text;
  if (!is_utf8(text))
    j[field + "_hex"] = hex({reinterpret_cast<const uint8_t *>(text.data()), text.size()});
}

// A command message as its rendered text ("message", null when it cannot be rendered) and
// its bytes ("message_hex"); a missing message is null in both.
void add_message(Json &j, const std::optional<std::vector<uint8_t>> &message,
                 const MessageRenderer &render) {
  std::optional<std::string> text;
  if (message && !message->empty()) text = render(*message);
  j["message"] = text ? Json(*text) : Json(nullptr);
  j["message_hex"] = message ? Json(hex(*message)) : Json(nullptr);
}

Json ref_json(const ElementRef &ref) {
  return {{"uuid", ref.uuid}, {"elem_id", ref.elem_id}};
}

// Sorts pointers, so the items are neither copied nor moved; the result is valid only as long as
// the vector passed in. Items whose names compare equal keep their original order.
template <typename T, typename Name>
std::vector<const T *> naturally_sorted(const std::vector<T> &items, Name name) {
  std::vector<const T *> sorted;
  for (const T &item : items) sorted.push_back(&item);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const T *a, const T *b) { return natural_less(name(*a), name(*b)); });
  return sorted;
}

Json element_json(const Element &element, const InterfaceNamer &name_of,
                  const MessageRenderer &render) {
  Json deps = Json::array();
  for (const Dependency &dep : element.deps) {
    Json d = ref_json(dep.target);
    d["conditional"] = dep.conditional;
    deps.push_back(std::move(d));
  }
  Json keys = Json::array();
  for (const Key *key : naturally_sorted(element.keys, [](const Key &k) { return k.line; })) {
    Json k;
    put_text(k, "key", key->line);
    k["id"] = key->id;
    put_text(k, "lines", key->lines);
    keys.push_back(std::move(k));
  }
  Json key_strings = Json::array();
  for (const KeyString *ks :
       naturally_sorted(element.key_strings, [](const KeyString &k) { return k.line; })) {
    Json k;
    put_text(k, "key", ks->line);
    put_text(k, "text", ks->text);
    key_strings.push_back(std::move(k));
  }

  std::vector<std::pair<std::string, const InterfaceEntry *>> named;
  for (const InterfaceEntry &entry : element.interfaces)
    named.emplace_back(name_of(entry.ifindex), &entry);
  std::stable_sort(named.begin(), named.end(),
                   [](const auto &a, const auto &b) { return natural_less(a.first, b.first); });
  Json interfaces = Json::array();
  for (const auto &[name, entry] : named) {
    Json i = {{"ifindex", entry->ifindex}, {"name", name}};
    if (entry->message)
      add_message(i, entry->message, render);
    else
      put_text(i, "text", entry->text);
    interfaces.push_back(std::move(i));
  }

  Json j = {{"sap", element.sap}};
  j.update(ref_json(element.ref));
  j["elem_arg"] = element.elem_arg;
  j["flags"] = element.flags;
  j["is_tlv"] = element.is_tlv;
  j["dependencies"] = std::move(deps);
  put_text(j, "text", element.text);
  add_message(j, element.message, render);
  j["keys"] = std::move(keys);
  j["key_strings"] = std::move(key_strings);
  j["interfaces"] = std::move(interfaces);
  return j;
}

Json problem_json(const Problem &problem) {
  // A missing target needs exactly this layout in elements: first the element that depends, then
  // the one it names. Other problems are printed as a cycle with all their members.
  if (problem.kind == Problem::Kind::missing_target)
    return {{"kind", "missing_target"},
            {"element", ref_json(problem.elements[0])},
            {"target", ref_json(problem.elements[1])}};
  Json members = Json::array();
  for (const ElementRef &ref : problem.elements) members.push_back(ref_json(ref));
  return {{"kind", "cycle"}, {"elements", std::move(members)}};
}

}  // namespace

Json outcome_json(const Outcome &outcome, const Response *response) {
  Json service = {{"sap", outcome.sap}, {"state", state_name(outcome.state)}};
  if (outcome.state != ServiceState::answered)
    put_text(service, "reason", outcome.reason);
  else if (response != nullptr)
    service["status"] = response->status;
  return service;
}

void print_json(std::ostream &out, const View &view, const Asking &asking,
                const InterfaceNamer &name_of, const MessageRenderer &render) {
  Json services = Json::array(), responses = Json::array(), elements = Json::array(),
       problems = Json::array();
  // The services that answered are those of the responses, in the same order.
  std::size_t next_response = 0;
  for (const Outcome &outcome : asking.outcomes) {
    const bool answered = outcome.state == ServiceState::answered;
    const Response *response = answered && next_response < view.responses.size()
                                   ? view.responses[next_response++]
                                   : nullptr;
    services.push_back(outcome_json(outcome, response));
  }
  for (const Response *response : view.responses)
    responses.push_back({{"sap", response->sap}, {"status", response->status}});
  for (const Element *element : view.elements)
    elements.push_back(element_json(*element, name_of, render));
  for (const Problem &problem : view.problems) problems.push_back(problem_json(problem));
  Json document = {{"services", std::move(services)},
                   {"responses", std::move(responses)},
                   {"elements", std::move(elements)},
                   {"problems", std::move(problems)}};
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace acfgctl
