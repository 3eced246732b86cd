// The C++ layer from a C++ program built against the installed package: the owning tree
// and command types, the request view, and the generator that ACFG_GENERATOR defines,
// answering through the library. Built with the sanitizers when the library is, which then
// see any tree or handle that the types fail to release.
#include <acfg/platform/cli.h>
#include <acfg/platform/msg.h>
#include <acfg/acfg.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failures = 0;

#define CHECK(cond)                                                           \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

// The text of element (uuid, elem_id) as the tree's answer carries it: the records of the
// layer's trees are the library's own to read.
std::string element_text(const acfg::tree &tree, std::uint32_t uuid, std::uint32_t elem_id) {
  const std::uint32_t bound = acfg_service_info_tlv_size_get(tree);
  std::vector<std::uint8_t> body(ACFG_RSP_BODY_HEAD_SIZE + bound);
  acfg_service_info_tlv_add(tree, body.data() + ACFG_RSP_BODY_LENGTH_OFFSET, bound);
  acfg_rsp_decoded *decoded = nullptr;
  std::uint32_t fault = 0;
  if (acfg_rsp_body_decode(body.data(), static_cast<std::uint32_t>(body.size()), &decoded,
                           &fault) != ACFG_OK)
    return "(undecodable)";
  std::string text = "(none)";
  for (std::uint32_t i = 0; i < decoded->elem_count; ++i)
    if (decoded->elems[i].uuid == uuid && decoded->elems[i].elem_id == elem_id)
      text.assign(decoded->elems[i].text, decoded->elems[i].text_len);
  acfg_rsp_decoded_cleanup(decoded);
  return text;
}

void check_tree() {
  acfg::tree tree;
  CHECK(tree);
  CHECK(acfg_elem_add(tree, 5, 1, 0) == ACFG_OK);
  CHECK(acfg_elem_str_add(tree, 1, "hostname cxx\n") == ACFG_OK);
  tree.status(7);
  CHECK(tree.get()->status == 7);

  acfg::tree moved = std::move(tree);
  CHECK(!tree && moved);
  CHECK(acfg_elem_str_add(tree, 1, "lost\n") == ACFG_E_INVALID);  // an empty tree is refused
  CHECK(element_text(moved, 5, 1) == "hostname cxx\n");

  acfg_service_info *raw = moved.release();
  CHECK(!moved && raw != nullptr);
  acfg_service_info_cleanup(raw);
}

void check_command() {
  acfg::tree tree;
  acfg_elem_add(tree, 5, 1, 0);
  acfg::command command;
  CHECK(cli_tx_cmd_add(cli_rx_tx_get(command.get()), 0, "interface Ethernet1/1") == 0);
  CHECK(cli_tx_cmd_add(cli_rx_tx_get(command.get()), 1, "shutdown") == 0);
  acfg_tlv_hdl *const first = command.get();
  CHECK(acfg_elem_tlv_add_indent(tree, 1, command.slot(), 0) == ACFG_OK);
  CHECK(command && command.get() != first);  // consumed, and a fresh one put in its place
  CHECK(element_text(tree, 5, 1) == "interface Ethernet1/1\n  shutdown\n");

  acfg::command kept;
  acfg_tlv_hdl *const given = kept.release();  // an _old operation takes the handle
  CHECK(!kept);
  CHECK(acfg_elem_tlv_add_indent_old(tree, 9, given) == ACFG_E_NOT_FOUND);
  kept.reset(given);  // refused: the handle is the caller's again
  CHECK(kept.get() == given);
}

// A request naming cfg_type 2, VLAN 10 and two interfaces, built as a requester does.
msg_t *request_message() {
  unsigned char payload[ACFG_REQ_FIXED_SIZE + 2 * sizeof(std::uint32_t)] = {};
  acfg_req_payload fixed{};
  fixed.reply_sap = 900;
  fixed.cfg_type = 2;
  fixed.vlan_bits[10 / 8] = static_cast<std::uint8_t>(0x80u >> (10 % 8));
  fixed.ifindex_count = 2;
  std::memcpy(payload, &fixed, sizeof fixed);
  const std::uint32_t ifindexes[2] = {5, 9};
  std::memcpy(payload + ACFG_REQ_FIXED_SIZE, ifindexes, sizeof ifindexes);
  return msg_create(ACFG_OPC_REQUEST, 900, payload, sizeof payload);
}

void check_request() {
  msg_t *msg = request_message();
  const acfg::request request(nullptr, msg, 42);
  CHECK(request.cfg_type() == 2);
  CHECK(request.context() == 42);
  CHECK(request.per_vlan() && request.wants_vlan(10) && !request.wants_vlan(11));
  const acfg::ifindex_list ifindexes = request.ifindexes();
  CHECK(ifindexes.size() == 2 && ifindexes.contains(9) && !ifindexes.contains(6));
  std::uint32_t sum = 0;
  for (std::uint32_t ifindex : ifindexes) sum += ifindex;
  CHECK(sum == 14);
  msg_free(msg);
}

unsigned generated = 0;

acfg::tree generate(const acfg::request &request) {
  ++generated;
  acfg::tree tree;
  acfg_elem_add(tree, 5, 1, 0);
  tree.status(static_cast<std::uint32_t>(request.cfg_type()));
  return tree;
}

}  // namespace

ACFG_GENERATOR(generate)

namespace {

// The layer answers with the returned tree; without a message handle the library refuses
// the answer and releases the tree, and the generator's result says why.
void check_generator() {
  msg_t *msg = request_message();
  CHECK(acfgcb_cfg_gen(nullptr, msg, 0) == static_cast<std::int32_t>(ACFG_E_NO_MSG_HANDLE));
  CHECK(generated == 1);
  msg_free(msg);
}

}  // namespace

int main() {
  check_tree();
  check_command();
  check_request();
  check_generator();
  if (failures != 0) return 1;
  std::printf("C++ layer: all checks passed\n");
  return 0;
}
