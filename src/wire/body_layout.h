// Where the words of the response body's records lie, named once for the writers and the
// reader of the body (drawn at the top of encode.cc; its head, record types and value
// lengths are in acfg/encode.h).
#ifndef ACFG_SRC_WIRE_BODY_LAYOUT_H
#define ACFG_SRC_WIRE_BODY_LAYOUT_H

#include <cstdint>

#include "acfg/encode.h"
#include "platform/cli_tlv.h"

namespace acfg::wire::layout {

// A record: its type word, its length word, and its value from TLV32_HDR_LEN on.
constexpr uint32_t kTypeAt = 0;
constexpr uint32_t kLengthAt = 4;
constexpr uint32_t kWord = sizeof(uint32_t);

// The words of an element header's value, in their order.
enum ElemWord : uint32_t { kUuid, kElemId, kElemArg, kFlags, kIsTlv, kElemWords };
static_assert(kElemWords * kWord == ACFG_TLV_ELEM_LEN);

// The words of a dependency's value, in their order.
enum DepWord : uint32_t { kDepUuid, kDepElemId, kConditional, kDepWords };
static_assert(kDepWords * kWord == ACFG_TLV_DEPENDENCY_LEN);

}  // namespace acfg::wire::layout

#endif
