// Shared pieces of the checkpoint client tests: a client handle and a stand-in peer handle
// at the peer's SAP in the test process, TLV messages built and decoded with the codec, and
// small corruption helpers for received messages.
#ifndef ACFG_TESTS_CHKPT_FIXTURE_H
#define ACFG_TESTS_CHKPT_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "acfg/chkpt.h"
#include "acfg/pyld.h"
#include "platform/msg.h"
#include "support/msg_ptr.h"
#include "support/pyld_records.h"

namespace chkpt_test {

using Bytes = std::vector<unsigned char>;

using acfg_test::MsgPtr;

using Rec = acfg_test::PyldRec;

inline Rec u32_rec(uint16_t type, uint32_t value) {
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return {type, bytes};
}

// A string record as the client sends it: characters, NUL, zero bytes to a multiple of 4.
inline Rec text_rec(uint16_t type, const std::string &text) {
  Bytes bytes(text.begin(), text.end());
  bytes.resize((text.size() + 4) / 4 * 4, 0);
  return {type, bytes};
}

// The records of a payload, built with the codec.
inline Bytes record_area(const std::vector<Rec> &recs) {
  return acfg_test::pyld_build(recs);
}

// A framed TLV message body: 16-bit length (host order), then the records.
inline Bytes framed(const std::vector<Rec> &recs) {
  const Bytes area = record_area(recs);
  const auto length = static_cast<uint16_t>(area.size());
  Bytes out(sizeof length + area.size());
  std::memcpy(out.data(), &length, sizeof length);
  std::copy(area.begin(), area.end(), out.begin() + sizeof length);
  return out;
}

inline void set_framing_length(Bytes &body, uint16_t length) {
  std::memcpy(body.data(), &length, sizeof length);
}

// A message as if received from the peer.
inline MsgPtr message_of(const Bytes &payload, uint32_t opcode = 0) {
  return MsgPtr(msg_create(opcode, ACFG_CHKPT_SAP, payload.empty() ? nullptr : payload.data(),
                           static_cast<uint32_t>(payload.size())));
}

inline Bytes payload_of(const msg_t *m) {
  const auto *p = static_cast<const unsigned char *>(msg_payload_get(m));
  return p ? Bytes(p, p + msg_payload_size(m)) : Bytes();
}

// Decodes a framed TLV message with the codec; fails the test when the framing is wrong.
inline std::vector<Rec> records_of(const msg_t *m) {
  const Bytes body = payload_of(m);
  uint16_t length = 0;
  if (body.size() < sizeof length) {
    ADD_FAILURE() << "message shorter than its framing";
    return {};
  }
  std::memcpy(&length, body.data(), sizeof length);
  if (length + sizeof length != body.size()) {
    ADD_FAILURE() << "framing length " << length << " for " << body.size() << " bytes";
    return {};
  }
  acfg_pyld_buf buf;
  EXPECT_EQ(acfg_pyld_tlv_init(&buf, ACFG_PYLD_MODE_READ), 0u);
  EXPECT_EQ(acfg_pyld_tlv_attach_payload(&buf, body.data() + sizeof length, length), 0u);
  std::vector<Rec> out;
  uint16_t type, size;
  const void *value;
  while (acfg_pyld_tlv_get_next(&buf, &type, &size, &value) == 0) {
    const auto *v = static_cast<const unsigned char *>(value);
    out.push_back({type, Bytes(v, v + size)});
  }
  acfg_pyld_tlv_release(&buf);
  return out;
}

// A client handle and, in the same process, a handle at the peer's SAP that catches what
// the client sends.
class ChkptTest : public testing::Test {
 protected:
  static constexpr uint32_t kClientSap = 4100;

  void SetUp() override {
    client_ = msg_open(kClientSap);
    peer_ = msg_open(ACFG_CHKPT_SAP);
    ASSERT_NE(client_, nullptr);
    ASSERT_NE(peer_, nullptr);
  }
  void TearDown() override {
    msg_close(client_);
    msg_close(peer_);
  }

  // The next message at the peer, null when none came.
  MsgPtr sent() { return MsgPtr(msg_recv(peer_, 1000)); }
  bool nothing_sent() { return MsgPtr(msg_recv(peer_, 0)) == nullptr; }

  msg_handle_t *client_ = nullptr;
  msg_handle_t *peer_ = nullptr;
  int arg_ = 0;  // the transport argument: any non-null address
};

}  // namespace chkpt_test

#endif
