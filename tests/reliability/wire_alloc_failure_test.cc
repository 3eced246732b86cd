// Allocation failures on the response path, on the receiving side and in the checkpoint
// client: each reports ACFG_E_NOMEM (or what it documents), sends nothing it should not,
// keeps what it promises to keep, and leaks nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "acfg/acfg.h"
#include "platform/msg.h"
#include "reliability/leak_check.h"
#include "support/failalloc.h"

namespace {

using failalloc::Mode;

constexpr uint32_t kServiceSap = 610;
constexpr uint32_t kRequesterSap = 611;

// A service handle, a requester handle and a request from the requester.
struct Link {
  msg_handle_t *service = msg_open(kServiceSap);
  msg_handle_t *requester = msg_open(kRequesterSap);
  msg_t *request = nullptr;
  Link() {
    acfg_req_payload payload{};
    payload.reply_sap = kRequesterSap;
    request = msg_create(ACFG_OPC_REQUEST, kRequesterSap, &payload, sizeof payload);
  }
  ~Link() {
    msg_free(request);
    msg_close(requester);
    msg_close(service);
  }
  // The messages waiting at the requester, consumed.
  unsigned drain() {
    unsigned n = 0;
    // A timeout of 0 makes the loop end as soon as the queue is empty, so a count of 0 means that
    // nothing was waiting.
    while (msg_t *m = msg_recv(requester, 0)) {
      msg_free(m);
      ++n;
    }
    return n;
  }
};

// Builds a tree of one element with one line of text. The caller owns it until a successful
// acfg_respond takes it over.
acfg_service_info *tree_with_lines() {
  acfg_service_info *hdl = nullptr;
  acfg_hdl_init(&hdl);
  acfg_elem_add(hdl, 5, 1, 0);
  acfg_elem_str_add(hdl, 1, "hostname leaf1\n");
  return hdl;
}

TEST(WireAllocFailure, RespondKeepsTheTreeWhenItsBufferCannotBeHad) {
  Link link;
  ASSERT_NE(link.service, nullptr);
  acfg_service_info *hdl = tree_with_lines();
  // Armed only now, so that building the tree is unaffected: the first allocation inside
  // acfg_respond fails and later ones succeed.
  failalloc::arm(1, Mode::kOnce);
  EXPECT_EQ(acfg_respond(hdl, link.service, link.request), ACFG_E_NOMEM);
  failalloc::disarm();
  EXPECT_EQ(link.drain(), 0u) << "nothing is sent";
  ASSERT_NE(hdl->elems, nullptr) << "the tree is still the caller's";
  EXPECT_STREQ(hdl->elems->text->str, "hostname leaf1\n");
  // Success consumes the tree, which is why the test never frees it. The queue was drained above,
  // so the count that follows is this answer alone.
  EXPECT_EQ(acfg_respond(hdl, link.service, link.request), ACFG_OK);  // and can still be sent
  EXPECT_EQ(link.drain(), 1u);
  EXPECT_TRUE(no_leaks_now());
}

TEST(WireAllocFailure, ReassemblyAndDecodingReportNoMemory) {
  // One real response, captured at the requester.
  Link link;
  ASSERT_NE(link.service, nullptr);
  ASSERT_EQ(acfg_respond(tree_with_lines(), link.service, link.request), ACFG_OK);
  msg_t *chunk = msg_recv(link.requester, 1000);
  ASSERT_NE(chunk, nullptr);

  for (const Mode mode : {Mode::kOnce, Mode::kFromThenOn}) {
    // Each run fails the nth allocation. With two sites, run 1 fails the body, run 2 the decoded
    // records, and run 3 meets no failure, takes the else branch and must decode the whole text.
    const unsigned sites = failalloc::for_each_failure(mode, [&](unsigned nth) {
      acfg_rsp_reasm reasm;
      acfg_rsp_reasm_init(&reasm, 0);
      const uint32_t added = acfg_rsp_reasm_chunk_add(
          &reasm, msg_opcode_get(chunk), msg_payload_get(chunk), msg_payload_size(chunk));
      const uint8_t *body = nullptr;
      uint32_t size = 0;
      acfg_rsp_decoded *decoded = nullptr;
      uint32_t fault = 0;
      // Starts as the result of adding the chunk and is replaced only if decoding is reached, so a
      // failure at either step ends up in the same variable.
      uint32_t status = added;
      if (added == ACFG_OK && acfg_rsp_reasm_body_get(&reasm, &body, &size) == ACFG_OK)
        status = acfg_rsp_body_decode(body, size, &decoded, &fault);
      if (failalloc::fired()) {
        EXPECT_EQ(status, ACFG_E_NOMEM) << "allocation " << nth;
        EXPECT_EQ(decoded, nullptr);
      } else {
        ASSERT_EQ(status, ACFG_OK);
        ASSERT_EQ(decoded->elem_count, 1u);
        EXPECT_STREQ(decoded->elems[0].text, "hostname leaf1\n");
      }
      failalloc::disarm();
      acfg_rsp_decoded_cleanup(decoded);
      acfg_rsp_reasm_cleanup(&reasm);
      EXPECT_TRUE(no_leaks_now()) << "allocation " << nth;
    });
    EXPECT_EQ(sites, 2u);  // the body and the decoded records
    std::printf("reassembly and decoding (%s): %u allocation sites failed in turn\n",
                mode == Mode::kOnce ? "once" : "from then on", sites);
  }
  // Freed only here because every run in both modes reads the same captured payload.
  msg_free(chunk);
}

TEST(WireAllocFailure, CheckpointRequestsSendNothingWithoutTheirMessageBlock) {
  // Stands in as the receiver at the checkpoint SAP, so that whatever the client sends can be
  // counted.
  msg_handle_t *peer = msg_open(ACFG_CHKPT_SAP);
  msg_handle_t *client = msg_open(kServiceSap);
  ASSERT_NE(peer, nullptr);
  ASSERT_NE(client, nullptr);
  acfg_chkpoint_create_info info{};
  std::strcpy(info.name, "nightly");
  std::strcpy(info.text2, "admin");
  uint32_t id = 7;
  int arg = 0;
  const auto count_at_peer = [&] {
    unsigned n = 0;
    while (msg_t *m = msg_recv(peer, 0)) {
      msg_free(m);
      ++n;
    }
    return n;
  };
  // One arming has to cover both calls: with kOnce the create request would use up the failure and
  // the delete request would find its memory.
  failalloc::arm(1, Mode::kFromThenOn);
  EXPECT_EQ(acfg_send_chkpoint_create_req(client, &info, &arg), ACFG_E_NOMEM);
  EXPECT_EQ(acfg_send_chkpoint_delete_req(client, "nightly", &id, &arg), ACFG_E_NOMEM);
  failalloc::disarm();
  EXPECT_EQ(count_at_peer(), 0u);
  // The same arguments succeed once memory is back, so the earlier status came from the allocation
  // and not from the input.
  EXPECT_EQ(acfg_send_chkpoint_create_req(client, &info, &arg), ACFG_OK);
  EXPECT_EQ(count_at_peer(), 1u);
  msg_close(client);
  msg_close(peer);
  EXPECT_TRUE(no_leaks_now());
}

}  // namespace
