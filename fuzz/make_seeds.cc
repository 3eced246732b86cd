// Writes the fuzz harnesses' seed corpora from messages that the library itself makes:
// a generation request, response bodies and chunk streams of a realistic tree, checkpoint
// requests as the client sends them, replies built with the payload codec, and a saved
// configuration with satellite sections.
//   make_fuzz_seeds CORPUS_DIR
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "acfg/acfg.h"
#include "platform/cli.h"
#include "platform/cli_ifname.h"
#include "platform/msg.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Set once in main before the first write_seed call; the seeds of each harness go to a
// subdirectory of it.
std::filesystem::path g_corpus;
std::vector<Bytes> g_sent;  // payloads of the messages the library sent

// Creates the harness directory when needed and overwrites a seed of the same name. An open
// failure or short write ends the program with status 1, so later seeds are not written.
void write_seed(const char *harness, const char *name, const Bytes &bytes) {
  const auto dir = g_corpus / harness;
  std::filesystem::create_directories(dir);
  FILE *out = std::fopen((dir / name).c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    std::perror(name);
    std::exit(1);
  }
  std::fclose(out);
}

void append(Bytes &to, const void *data, size_t size) {
  const auto *p = static_cast<const uint8_t *>(data);
  to.insert(to.end(), p, p + size);
}

Bytes request_payload() {
  const uint32_t ifindexes[] = {ifindex_ethernet(1, 1), ifindex_satellite(101, 1, 7)};
  // The interface indexes follow the fixed part, so the payload is sized for both. The vector
  // starts zeroed, which leaves each field not set below at 0.
  Bytes bytes(sizeof(acfg_req_payload) + sizeof ifindexes);
  auto *req = reinterpret_cast<acfg_req_payload *>(bytes.data());
  req->reply_sap = 300;
  req->vlan_bmp_len = 512;
  // Bits count from the top of each byte: VLAN 10 is byte 1, mask 0x80 >> 2 = 0x20.
  req->vlan_bits[10 / 8] |= 0x80 >> (10 % 8);
  req->cfg_type = 1;
  req->ifindex_count = 2;
  req->excl_sap_count = 2;
  req->excl_saps[0] = 26;
  req->excl_saps[1] = 70;
  std::strcpy(req->startup_dir, "/cfg");
  std::strcpy(req->cmdline, "show running-config");
  std::strcpy(req->vty_name, "pts/0");
  std::memcpy(req->ifindexes(), ifindexes, sizeof ifindexes);
  return bytes;
}

// A tree with text, dependencies, keys, key strings, per-interface text and one element
// whose interfaces carry command messages.
acfg_service_info *sample_tree() {
  // Elements are added before the calls that name them by number, such as element 2's dependency
  // on element 1. The caller owns the returned tree and must release it.
  acfg_service_info *hdl = nullptr;
  acfg_hdl_init(&hdl);
  acfg_elem_add(hdl, 223, 1, 0);
  acfg_elem_str_add(hdl, 1, "feature lacp\n");
  acfg_elem_ifindex_str_add(hdl, 1, ifindex_ethernet(1, 2), "description uplink\n");
  acfg_elem_vlan_key_add_indent(hdl, 1, 10);
  acfg_elem_vlan_key_str_add_indent(hdl, 1, 10, "name users\n", 1);
  acfg_elem_vrf_key_add_indent(hdl, 1, "red");
  acfg_elem_add(hdl, 223, 2, 4);
  acfg_elem_intf_dependency_add(hdl, 2, 1);
  acfg_elem_conditional_dependency_add(hdl, 2, 30, 2);
  acfg_tlv_hdl *handle = acfg_tlv_hdl_init();
  cli_tx_cmd_add(cli_rx_tx_get(handle), 0, "switchport");
  cli_tx_cmd_add(cli_rx_tx_get(handle), 1, "mode trunk");
  acfg_elem_ifindex_tlv_add_indent_old(hdl, 2, ifindex_ethernet(1, 3), handle, 0);
  acfg_snmp_trap_config_str_add(hdl, "snmp-server enable traps link\n");
  acfg_set_response_status(hdl, 0);
  return hdl;
}

// The sample tree's body; with long_text, one more element holds that many text bytes,
// so that the body takes more than one full chunk.
Bytes sample_body(size_t long_text = 0) {
  acfg_service_info *hdl = sample_tree();
  if (long_text != 0) {
    acfg_elem_add(hdl, 223, 3, 0);
    acfg_elem_str_add(hdl, 3, std::string(long_text, 'x').c_str());
  }
  // Taken after the last element is added, because the same size is used both for the allocation
  // and as the limit for encoding.
  const uint32_t records = acfg_service_info_tlv_size_get(hdl);
  // The status takes bytes 0 to 3 and the records start at byte 4, so 4 zero bytes remain after
  // them. A body without records is therefore 8 bytes.
  Bytes body(8 + records, 0);
  std::memcpy(body.data(), &hdl->status, 4);
  acfg_service_info_tlv_add(hdl, body.data() + 4, records);
  acfg_service_info_cleanup(hdl);
  return body;
}

// The body cut into chunks of at most chunk bytes, framed for rsp_stream_fuzz.
Bytes chunk_stream(const Bytes &body, uint32_t chunk) {
  Bytes stream;
  // With chunk 96, a body of 200 bytes gives pieces of 96, 96 and 8, and only the last has is_last
  // set. An empty body gives an empty stream. chunk must not be 0, or sent would never advance.
  for (uint32_t sent = 0; sent < body.size();) {
    const uint32_t n = std::min<uint32_t>(chunk, static_cast<uint32_t>(body.size()) - sent);
    acfg_rsp_chunk_hdr hdr{};
    hdr.is_last = sent + n == body.size();
    hdr.total_size = static_cast<uint32_t>(body.size());
    hdr.sap = 223;
    hdr.chunk_size = n;
    // Header and piece together must stay below 0xFFFF: the prefix has 16 bits, and
    // rsp_stream_fuzz reads 0xFFFF as the mark of a message with another opcode.
    const uint16_t length = static_cast<uint16_t>(sizeof hdr + n);
    append(stream, &length, sizeof length);
    append(stream, &hdr, sizeof hdr);
    append(stream, body.data() + sent, n);
    sent += n;
  }
  return stream;
}

// Builds a TLV message as the checkpoint parsers expect it: a 16-bit length in host order, then
// the record area. Each value is written as a 4-byte record, in the order given.
Bytes pyld_message(std::initializer_list<std::pair<uint16_t, uint32_t>> records) {
  acfg_pyld_buf buf;
  acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_BUILD);
  for (const auto &[type, value] : records) acfg_pyld_tlv_add(&buf, type, 4, &value);
  const void *data = nullptr;
  uint32_t size = 0;
  acfg_pyld_tlv_get_payload(&buf, &data, &size);
  Bytes message;
  const uint16_t length = static_cast<uint16_t>(size);
  append(message, &length, sizeof length);
  // Copied out before the buffer is released, so the returned message does not depend on the
  // codec's storage.
  append(message, data, size);
  acfg_pyld_tlv_release(&buf);
  return message;
}

}  // namespace

// Captures what the library sends instead of sending it.
extern "C" __attribute__((visibility("default"))) int msg_send(msg_handle_t *, uint32_t, uint32_t,
                                                               uint32_t, const void *data,
                                                               uint32_t length, void *,
                                                               const msg_t *, const uint32_t *) {
  // The payload is copied because the sender may free or reuse its buffer once this returns.
  // Messages are kept in sending order, and main picks them by index.
  g_sent.emplace_back(static_cast<const uint8_t *>(data),
                      static_cast<const uint8_t *>(data) + length);
  // 0 tells the library that the message was sent, so its request functions finish as they would
  // with a real transport.
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR\n");
    return 2;
  }
  g_corpus = argv[1];

  const Bytes request = request_payload();
  write_seed("request", "two_interfaces", request);
  // Ends the payload after 1100 bytes, before the interface indexes; the request must be at least
  // that long for this range to be valid.
  write_seed("request", "cut_in_filters", Bytes(request.begin(), request.begin() + 1100));
  Bytes lying = request;
  // Claims 1000 interface indexes while only two follow, so a reader that trusts the count would
  // run past the payload.
  reinterpret_cast<acfg_req_payload *>(lying.data())->ifindex_count = 1000;
  write_seed("request", "count_lies", lying);

  const Bytes body = sample_body();
  write_seed("rsp_body", "sample_tree", body);
  // The layout of sample_body with status 0 and no records.
  write_seed("rsp_body", "empty_tree", Bytes{0, 0, 0, 0, 0, 0, 0, 0});
  write_seed("rsp_stream", "one_chunk", chunk_stream(body, ACFG_RSP_CHUNK_MAX));
  write_seed("rsp_stream", "small_chunks", chunk_stream(body, 96));
  // The text alone fills two chunks, so with the other records the stream below needs at least
  // three.
  const Bytes long_body = sample_body(2 * ACFG_RSP_CHUNK_MAX);
  write_seed("rsp_body", "long_tree", long_body);
  write_seed("rsp_stream", "full_chunks", chunk_stream(long_body, ACFG_RSP_CHUNK_MAX));

  // Datagrams for the transport's reader: a selector byte for the sending socket ("2",
  // "2.7", unbound), then the five header words and the payload.
  auto datagram = [](uint8_t sender, uint32_t opcode, uint32_t sap, const Bytes &payload,
                     uint32_t length_word) {
    // The braces make a vector holding the one selector byte; parentheses would make it sender
    // bytes long.
    Bytes bytes{sender};
    // length_word is passed separately from the payload so that a seed can state a wrong length,
    // as length_lies does with 100 for 12 bytes.
    for (const uint32_t word : {MSG_WIRE_MAGIC, opcode, MSG_NODE_LOCAL, sap, length_word})
      append(bytes, &word, sizeof word);
    append(bytes, payload.data(), payload.size());
    return bytes;
  };
  const auto size_of = [](const Bytes &b) { return static_cast<uint32_t>(b.size()); };
  write_seed("msg_datagram", "request_from_handle",
             datagram(0, ACFG_OPC_REQUEST, 2, request, size_of(request)));
  const Bytes chunk(long_body.begin(), long_body.begin() + ACFG_RSP_CHUNK_MAX + 16);
  write_seed("msg_datagram", "full_chunk_from_sending_socket",
             datagram(1, ACFG_OPC_RESPONSE, 2, chunk, size_of(chunk)));
  write_seed("msg_datagram", "length_lies", datagram(0, 7, 2, Bytes(12, 1), 100));
  write_seed("msg_datagram", "unbound_sender", datagram(2, 7, 2, Bytes(4, 1), 4));

  // Checkpoint requests as the client sends them; their record areas seed the codec.
  auto *handle =
      reinterpret_cast<msg_handle_t *>(&g_sent);  // never dereferenced: sends are captured
  // Zeroing leaves text20 empty, which the request allows; name, text2 and, with the flag, text27
  // must be filled or nothing is sent.
  acfg_chkpoint_create_info create{};
  std::strcpy(create.name, "before-upgrade");
  std::strcpy(create.text2, "admin");
  std::strcpy(create.text27, "nightly");
  create.flags = ACFG_CHKPT_FLAG_TEXT27;
  acfg_send_chkpoint_create_req(handle, &create, handle);
  // An id of 0 would be refused without a message, and g_sent.at(1) below would then throw.
  uint32_t id = 7;
  acfg_send_chkpoint_delete_req(handle, "before-upgrade", &id, handle);
  write_seed("chkpt_reply", "create_request", g_sent.at(0));
  write_seed("chkpt_reply", "delete_request", g_sent.at(1));
  // Skips the 16-bit length in front, since the codec harness takes the bare record area.
  const Bytes records(g_sent.at(0).begin() + 2, g_sent.at(0).end());
  write_seed("pyld", "create_records", records);
  Bytes cut = records;
  // The flag puts TEXT27 last: "nightly" with its NUL is 8 bytes, of which 5 remain.
  cut.resize(cut.size() - 3);  // the last record's length now runs past the payload
  write_seed("pyld", "last_record_cut", cut);
  write_seed("chkpt_reply", "id_and_status",
             pyld_message({{ACFG_CHKPT_TLV_ID, 42}, {ACFG_CHKPT_TLV_STATUS, 0}}));
  write_seed("chkpt_reply", "status_only", pyld_message({{ACFG_CHKPT_TLV_STATUS, 5}}));
  // Three words for the files reply parser: in network order, status 0 and value 9, then a third
  // word that it passes on as received.
  write_seed("chkpt_reply", "plain_words", Bytes{0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1});

  // The sections of satellite 101 stand before its associate line and that of 150 after it, while
  // Ethernet1/1 belongs to neither. Both orders are thus in the seed.
  const std::string config =
      "hostname leaf1\n"
      "interface Ethernet101/1/7\n  description to-server\n  switchport\n\n"
      "interface Ethernet101/1/8\n  shutdown\n"
      "interface Ethernet1/1\n  description uplink\n"
      "fex 101\n  zeb associate 101\n  zeb associate 150\n"
      "interface Ethernet150/1/1\n  mtu 9216\n";
  write_seed("satellite", "two_satellites", Bytes(config.begin(), config.end()));
  using namespace std::string_literals;
  // The s suffix keeps the text after the embedded NUL, which a plain literal would lose in the
  // conversion. 4294967397 is 2^32 + 101, so a parser that wraps to 32 bits would take it for
  // satellite 101.
  const std::string long_lines = "interface Ethernet101/1/1\n  description "s +
                                 std::string(9000, 'd') + "\n  mtu 9216\0 hidden\n"s +
                                 "  zeb associate 4294967397\n  zeb associate 101\n" +
                                 std::string(5000, ' ') + "interface Ethernet101/1/2\n";
  write_seed("satellite", "long_and_nul_lines", Bytes(long_lines.begin(), long_lines.end()));
  return 0;
}
