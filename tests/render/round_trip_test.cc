// A response that carries saved copies and message entries, sent by acfg_respond and put
// together and decoded by the receiving side: the messages arrive byte for byte, and the
// requester renders them to the text the responder rendered.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "acfg/snmp.h"
#include "platform/msg.h"
#include "render/render_support.h"
#include "support/received_body.h"

namespace {

using acfg_test::RenderTest;
using Bytes = std::vector<unsigned char>;

constexpr uint32_t kServiceSap = 4101;
constexpr uint32_t kReplySap = 4102;

// What the requester renders a received command message to: it puts a receive header in
// front of the message and localises both, as the command-line library expects.
std::string render_received(const void *message, uint32_t len) {
  std::vector<unsigned char> copy(CLI_RX_HDR_LEN + len, 0);
  std::memcpy(copy.data() + CLI_RX_HDR_LEN, message, len);
  auto *rx = reinterpret_cast<cli_rx_hdr *>(copy.data());
  auto *msg = reinterpret_cast<cli_msg_hdr *>(copy.data() + CLI_RX_HDR_LEN);
  rx->magic = reinterpret_cast<uintptr_t>(rx) + ACFG_TLV_MAGIC;
  msg->magic += reinterpret_cast<uintptr_t>(msg);
  if (cli_show_run_opt(copy.data()) != 0) return "(refused)";
  cli_sr_cmds_cleanup();
  return std::string(cli_out_str->str, cli_out_str->len);
}

class RoundTripTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    service_ = msg_open(kServiceSap);
    requester_ = msg_open(kReplySap);
    ASSERT_NE(service_, nullptr);
    ASSERT_NE(requester_, nullptr);
    Bytes payload(ACFG_REQ_FIXED_SIZE, 0);
    std::memcpy(payload.data(), &kReplySap, sizeof kReplySap);
    request_ = msg_create(ACFG_OPC_REQUEST, kReplySap, payload.data(),
                          static_cast<uint32_t>(payload.size()));
  }
  void TearDown() override {
    msg_free(request_);
    msg_close(requester_);
    msg_close(service_);
    RenderTest::TearDown();
  }

  // The message entry of ifindex in element (5, 2).
  Bytes entry(uint32_t ifindex) {
    const auto *stored =
        static_cast<const unsigned char *>(g_hash_table_lookup(elem(5, 2)->id_table, &ifindex));
    return stored != nullptr ? Bytes(stored, stored + acfg_test::msg_len(stored)) : Bytes();
  }

  Bytes received_body() { return acfg_test::received_body(requester_); }

  msg_handle_t *service_ = nullptr;
  msg_handle_t *requester_ = nullptr;
  msg_t *request_ = nullptr;
};

TEST_F(RoundTripTest, SavedCopiesAndMessageEntriesArriveAndRenderAlike) {
  // Element (5, 1): rendered text, and the saved copy of its message.
  const std::string text = add_tree("ospf");
  ASSERT_EQ(acfg_elem_tlv_add_indent(hdl_, 1, &slot_, 0), ACFG_OK);
  const Bytes saved = acfg_test::saved_message(elem(5, 1)->rxh);

  // Element (5, 2): two message entries, from a handle and from a message.
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 2, 0), ACFG_OK);
  std::map<uint32_t, std::pair<Bytes, std::string>> entries;
  acfg_test::add_commands(slot_, {{0, "interface Ethernet1/1"}, {1, "no shutdown"}});
  acfg_tlv_hdl *hdl = slot_;
  slot_ = acfg_tlv_hdl_init();
  ASSERT_EQ(acfg_elem_ifindex_tlv_add_indent_old(hdl_, 2, 0x1A000, hdl, 0), ACFG_OK);
  entries[0x1A000] = {entry(0x1A000), "interface Ethernet1/1\n  no shutdown\n"};
  acfg_tlv_hdl *other = acfg_tlv_hdl_init();
  acfg_test::add_commands(other, {{0, "interface Ethernet1/2"}, {1, "shutdown"}});
  ASSERT_EQ(acfg_elem_ifindex_tlv_add_indent_internal(hdl_, 2, 0x1A001, acfg_test::tx_msg(other)),
            ACFG_OK);
  acfg_tlv_hdl_delete(other);
  entries[0x1A001] = {entry(0x1A001), "interface Ethernet1/2\n  shutdown\n"};

  // The SNMP trap element: a rendered key.
  acfg_test::add_commands(slot_, {{0, "snmp-server enable traps"}});
  ASSERT_EQ(acfg_snmp_trap_config_tlv_add(hdl_, &slot_), ACFG_OK);

  ASSERT_EQ(acfg_respond(hdl_, service_, request_), ACFG_OK);
  hdl_ = nullptr;  // released by acfg_respond
  const Bytes body = received_body();
  acfg_rsp_decoded *decoded = nullptr;
  uint32_t fault = 0;
  ASSERT_EQ(acfg_rsp_body_decode(body.data(), static_cast<uint32_t>(body.size()), &decoded, &fault),
            ACFG_OK)
      << fault;
  ASSERT_EQ(decoded->elem_count, 3u);
  std::map<std::pair<uint32_t, uint32_t>, const acfg_rsp_elem *> by_id;
  for (uint32_t i = 0; i < decoded->elem_count; ++i)
    by_id[{decoded->elems[i].uuid, decoded->elems[i].elem_id}] = &decoded->elems[i];

  const acfg_rsp_elem *own = by_id.at({5, 1});
  EXPECT_EQ(std::string(own->text, own->text_len), text);
  ASSERT_NE(own->saved_msg, nullptr);
  EXPECT_EQ(Bytes(own->saved_msg, own->saved_msg + own->saved_msg_len), saved);
  EXPECT_EQ(render_received(own->saved_msg, own->saved_msg_len), text);

  const acfg_rsp_elem *intf = by_id.at({5, 2});
  EXPECT_EQ(intf->is_tlv, 1u);
  EXPECT_EQ(intf->flags & ACFG_ELEM_FLAG_PER_INTF, ACFG_ELEM_FLAG_PER_INTF);
  ASSERT_EQ(intf->intf_count, 2u);
  for (uint32_t i = 0; i < intf->intf_count; ++i) {
    const acfg_rsp_intf &e = intf->intfs[i];
    ASSERT_EQ(e.kind, ACFG_RSP_INTF_MSG);
    const auto &[message, rendered] = entries.at(e.ifindex);
    const auto *data = static_cast<const unsigned char *>(e.data);
    EXPECT_EQ(Bytes(data, data + e.size), message);
    EXPECT_EQ(render_received(e.data, e.size), rendered);
  }

  const acfg_rsp_elem *trap = by_id.at({ACFG_SNMP_TRAP_UUID, ACFG_SNMP_TRAP_ELEM_ID});
  ASSERT_EQ(trap->key_count, 1u);
  EXPECT_EQ(std::string(trap->keys[0].key, trap->keys[0].key_len), "snmp-server enable traps\n");
  ASSERT_NE(trap->saved_msg, nullptr);
  EXPECT_EQ(render_received(trap->saved_msg, trap->saved_msg_len), "snmp-server enable traps\n");
  acfg_rsp_decoded_cleanup(decoded);
}

}  // namespace
