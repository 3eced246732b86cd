// Element trees for the encoding, release and response tests, built from the library's
// records and allocated the way the library allocates them (keys, records and copies with
// the C library, contents as GStrings), so that the release pass can free them; and
// readers of encoded bodies.
#ifndef ACFG_TESTS_SUPPORT_TREE_BUILDER_H
#define ACFG_TESTS_SUPPORT_TREE_BUILDER_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/render.h"

namespace acfg_test {

using Bytes = std::vector<uint8_t>;

struct TreeRelease {
  void operator()(acfg_service_info *hdl) const { acfg_service_info_cleanup(hdl); }
};
using Tree = std::unique_ptr<acfg_service_info, TreeRelease>;

// A new tree from init: acfg_hdl_init, or acfg_owned_hdl_init for an owned tree.
inline Tree tree_new(void (*init)(acfg_service_info **) = acfg_hdl_init) {
  acfg_service_info *hdl = nullptr;
  init(&hdl);
  EXPECT_NE(hdl, nullptr);
  return Tree(hdl);
}

inline acfg_elem_info *elem_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                uint32_t elem_arg = 0) {
  EXPECT_EQ(acfg_elem_add(hdl, uuid, elem_id, elem_arg), ACFG_OK);
  return hdl->elems;
}

inline uint32_t *ifindex_key(uint32_t ifindex) {
  auto *key = static_cast<uint32_t *>(std::malloc(sizeof ifindex));
  *key = ifindex;
  return key;
}

inline void text_entry_add(acfg_elem_info *elem, uint32_t ifindex, const char *text) {
  g_hash_table_insert(elem->id_table, ifindex_key(ifindex), g_string_new(text));
  elem->id_kind = ACFG_ID_TEXT;
}

// A command message of length bytes: the length word at 4, the address-wide magic word at
// 60 when it fits, every other byte a pattern that starts from seed.
inline Bytes command_message(uint32_t length, uintptr_t magic = ACFG_TLV_MAGIC, uint8_t seed = 1) {
  Bytes m(length);
  for (uint32_t i = 0; i < length; ++i) m[i] = static_cast<uint8_t>(seed + i);
  if (length >= 8) std::memcpy(m.data() + 4, &length, 4);
  if (length >= 60 + sizeof magic) std::memcpy(m.data() + 60, &magic, sizeof magic);
  return m;
}

// A heap block of message.size() + 44 bytes with the message at offset 44.
inline uint8_t *copy_block(const Bytes &message) {
  auto *block = static_cast<uint8_t *>(std::calloc(1, message.size() + 44));
  std::memcpy(block + 44, message.data(), message.size());
  return block;
}

// A message entry; a null message stores a null value.
inline void message_entry_add(acfg_elem_info *elem, uint32_t ifindex, const Bytes *message) {
  void *value = message != nullptr ? copy_block(*message) + 44 : nullptr;
  g_hash_table_insert(elem->id_table, ifindex_key(ifindex), value);
  elem->id_kind = ACFG_ID_MSG;
  elem->is_tlv = 1;
}

inline void saved_copy_set(acfg_elem_info *elem, const Bytes &message) {
  std::free(elem->rxh);
  elem->rxh = copy_block(message);
}

inline void keystr_add(acfg_elem_info *elem, const char *key, const char *text) {
  g_hash_table_insert(elem->keystr_table, strdup(key), g_string_new(text));
}

inline void key_add(acfg_elem_info *elem, const char *key, uint32_t id, const char *lines) {
  auto *info = static_cast<acfg_key_info *>(std::calloc(1, sizeof(acfg_key_info)));
  info->id = id;
  info->lines = g_string_new(lines);
  g_hash_table_insert(elem->key_table, strdup(key), info);
}

// The body that acfg_respond sends for hdl: status, length word, records in a record
// area of the size pass's bound, which goes to *bound_out when given. The tree is left as
// it was.
inline Bytes body_encode(acfg_service_info *hdl, uint32_t *bound_out = nullptr) {
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  if (bound_out != nullptr) *bound_out = bound;
  Bytes body(8 + bound, 0);
  std::memcpy(body.data(), &hdl->status, 4);
  acfg_service_info_tlv_add(hdl, body.data() + 4, bound);
  return body;
}

inline uint32_t word_at(const uint8_t *at) {
  uint32_t w;
  std::memcpy(&w, at, 4);
  return w;
}

// One record as it lies in a body: body offset of its header, type and value.
struct RawRecord {
  uint32_t offset;
  uint32_t type;
  Bytes value;
};

// The records that the body's length word counts, read by the array layout: type word,
// length word, value, padding to 4.
inline std::vector<RawRecord> raw_records(const Bytes &body) {
  std::vector<RawRecord> records;
  const uint32_t end = 8 + word_at(body.data() + 4);
  EXPECT_LE(end, body.size());
  for (uint32_t at = 8; at + 8 <= end;) {
    const uint32_t type = word_at(&body[at]), length = word_at(&body[at + 4]);
    EXPECT_LE(at + 8 + length, end);
    if (at + 8 + length > end) break;
    records.push_back({at, type, Bytes(&body[at + 8], &body[at + 8] + length)});
    at += (8 + length + 3) & ~3u;
  }
  return records;
}

inline Bytes words(std::initializer_list<uint32_t> list) {
  Bytes out;
  for (uint32_t w : list)
    out.insert(out.end(), reinterpret_cast<const uint8_t *>(&w),
               reinterpret_cast<const uint8_t *>(&w) + 4);
  return out;
}

// A text value as it travels: the characters and their NUL.
inline Bytes text_value(const std::string &s) {
  return Bytes(s.c_str(), s.c_str() + s.size() + 1);
}

}  // namespace acfg_test

#endif
