#include "stream.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>

#include "acfg/request.h"
#include "adapter.h"
#include "failure.h"
#include "util/unaligned.h"

namespace acfgctl {
namespace {

constexpr std::size_t chunk_header_size = ACFG_RSP_CHUNK_HDR_SIZE;
constexpr std::size_t chunk_size_offset = offsetof(acfg_rsp_chunk_hdr, chunk_size);
constexpr std::size_t total_size_offset = offsetof(acfg_rsp_chunk_hdr, total_size);
constexpr std::size_t body_head_size = 8;      // status word and array length word
constexpr std::size_t body_length_offset = 4;  // where the array length word lies

// Running out of memory is no fault of the input, so it exits as internal; every other status
// counts as a bad stream.
[[noreturn]] void refuse(const std::string &where, uint32_t status) {
  Exit exit = status == ACFG_E_NOMEM ? Exit::internal : Exit::bad_stream;
  throw Failure(exit, where + ": " + acfg_status_str(status));
}

// A body that ends before its head, or before the records its length word counts, was cut
// short: say how much of it is there. Nothing when the body is not cut.
std::optional<std::string> truncation(std::span<const uint8_t> body, uint32_t status,
                                      uint32_t fault_offset) {
  if (status == ACFG_E_RSP_TRUNCATED)
    return "truncated: " + std::to_string(body.size()) + " bytes, fewer than the " +
           std::to_string(body_head_size) + " of a body's status and length words";
  if (status != ACFG_E_RSP_MALFORMED || fault_offset != body_length_offset) return std::nullopt;
  // Added in 64 bits, since a length word near the 32-bit maximum would wrap. With a length word
  // of 100 and 60 bytes present, the message says 60 of 108 bytes.
  const uint64_t whole =
      body_head_size + uint64_t{acfg::unaligned::load(body.data(), body_length_offset)};
  return "truncated: " + std::to_string(body.size()) + " of " + std::to_string(whole) + " bytes";
}

}  // namespace

ChunkStream::ChunkStream(uint64_t first_byte) : first_byte_(first_byte) {
  acfg_rsp_reasm_init(&reasm_, 0);
}
ChunkStream::~ChunkStream() {
  acfg_rsp_reasm_cleanup(&reasm_);
}

void ChunkStream::add(std::span<const uint8_t> payload) {
  uint32_t length = static_cast<uint32_t>(std::min<std::size_t>(payload.size(), UINT32_MAX));
  uint32_t status = acfg_rsp_reasm_chunk_add(&reasm_, ACFG_OPC_RESPONSE, payload.data(), length);
  if (status != 0) refuse("byte " + std::to_string(first_byte_ + stream_size_), status);
  Chunk &chunk = chunks_.emplace_back(Chunk{first_byte_ + stream_size_, body_size_, {}});
  std::copy_n(payload.begin(), chunk_header_size, chunk.header);
  body_size_ += acfg::unaligned::load(payload.data(), chunk_size_offset);
  stream_size_ += payload.size();
}

// An empty body counts as not complete.
bool ChunkStream::complete() const {
  return !body().empty();
}

std::span<const uint8_t> ChunkStream::body() const {
  const uint8_t *body = nullptr;
  uint32_t size = 0;
  if (acfg_rsp_reasm_body_get(&reasm_, &body, &size) != 0) return {};
  return {body, size};
}

uint32_t ChunkStream::body_size() const {
  return chunks_.empty() ? 0 : acfg::unaligned::load(chunks_.front().header, total_size_offset);
}

uint32_t ChunkStream::sap() const {
  return acfg_rsp_reasm_sap_get(&reasm_);
}

// Finds the last chunk whose data starts at or before the body byte. With two chunks of 100 body
// bytes each and first_byte_ 0, the second has its header at 116 and its data at body byte 100, so
// body byte 130 lies at 116 + 16 + 30 = 162.
uint64_t ChunkStream::stream_offset(uint32_t body_offset) const {
  auto after = std::upper_bound(chunks_.begin(), chunks_.end(), body_offset,
                                [](uint32_t b, const Chunk &c) { return b < c.body_offset; });
  // The first chunk starts at body byte 0, so this holds only while no chunk has been added.
  if (after == chunks_.begin()) return first_byte_ + body_offset;
  const Chunk &chunk = *(after - 1);
  return chunk.stream_offset + chunk_header_size + (body_offset - chunk.body_offset);
}

void ChunkStream::write_stream(const std::function<void(std::span<const uint8_t>)> &write) const {
  const std::span<const uint8_t> whole = body();
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    const std::size_t end = i + 1 < chunks_.size() ? chunks_[i + 1].body_offset : body_size_;
    write(chunks_[i].header);
    write(whole.subspan(chunks_[i].body_offset, end - chunks_[i].body_offset));
  }
}

Response decode_body(std::span<const uint8_t> body, uint32_t sap,
                     const std::function<std::string(uint32_t)> &where) {
  // Checked before the cast below, which would otherwise decode only part of the body.
  if (body.size() > UINT32_MAX)
    throw Failure(Exit::bad_stream, "the body is larger than any answer");
  acfg_rsp_decoded *decoded = nullptr;
  uint32_t fault_offset = 0;
  uint32_t status = acfg_rsp_body_decode(body.data(), static_cast<uint32_t>(body.size()), &decoded,
                                         &fault_offset);
  if (status != 0) {
    // Truncation is tried first because its message counts bytes and needs no place; other faults
    // are placed by where.
    if (std::optional<std::string> cut = truncation(body, status, fault_offset))
      throw Failure(Exit::bad_stream, *cut);
    refuse(where(fault_offset), status);
  }
  // Owned from here on, so the decoded answer is released even when from_decoded() throws.
  std::unique_ptr<acfg_rsp_decoded, decltype(&acfg_rsp_decoded_cleanup)> owned(
      decoded, acfg_rsp_decoded_cleanup);
  return from_decoded(*decoded, sap);
}

namespace {

// The bytes that the chunk at `at` needs: its header and its body bytes, or its header's
// alone when that is cut too.
uint64_t chunk_needs(std::span<const uint8_t> bytes, std::size_t at) {
  if (bytes.size() - at < chunk_header_size) return chunk_header_size;
  return uint64_t{chunk_header_size} + acfg::unaligned::load(bytes.data(), at + chunk_size_offset);
}

// The bytes from at that the chunk there takes: its header's word says how long it is;
// one cut by the end of the bytes takes what is left.
std::size_t chunk_length(std::span<const uint8_t> bytes, std::size_t at) {
  std::size_t length = bytes.size() - at;
  if (length < chunk_header_size) return length;
  return static_cast<std::size_t>(std::min<uint64_t>(length, chunk_needs(bytes, at)));
}

[[noreturn]] void truncated(uint64_t end, const std::string &what) {
  throw Failure(Exit::bad_stream, "truncated at byte " + std::to_string(end) + ": " + what);
}

}  // namespace

Response decode_stream(const ChunkStream &stream) {
  return decode_body(stream.body(), stream.sap(), [&](uint32_t body_offset) {
    return "byte " + std::to_string(stream.stream_offset(body_offset)) + " (body byte " +
           std::to_string(body_offset) + ")";
  });
}

Response decode_bare_body(std::span<const uint8_t> bytes) {
  return decode_body(bytes, 0, [](uint32_t at) { return "byte " + std::to_string(at); });
}

std::vector<Response> decode_captures(std::span<const uint8_t> bytes, uint64_t first_byte) {
  const uint64_t end = first_byte + bytes.size();
  std::vector<Response> responses;
  std::size_t at = 0;
  do {
    ChunkStream stream(first_byte + at);
    for (; at < bytes.size() && !stream.complete(); at += chunk_length(bytes, at)) {
      // A chunk that the end of the file cuts, of a stream known to be one and of a size
      // a chunk can have: what is there and what is not, in the file's terms.
      const std::size_t length = chunk_length(bytes, at);
      const uint64_t needs = chunk_needs(bytes, at);
      if (length < needs && stream.chunks() > 0 && needs <= chunk_header_size + ACFG_RSP_CHUNK_MAX)
        truncated(end, "the chunk at byte " + std::to_string(first_byte + at) + " has " +
                           std::to_string(length) + " of its " + std::to_string(needs) + " bytes" +
                           ", after " + std::to_string(stream.body_received()) +
                           " of the answer's " + std::to_string(stream.body_size()) +
                           " body bytes");
      stream.add(bytes.subspan(at, length));
    }
    if (!stream.complete())
      truncated(end, "the answer has " + std::to_string(stream.body_received()) + " of its " +
                         std::to_string(stream.body_size()) + " body bytes" +
                         "; its last chunk is missing");
    responses.push_back(decode_stream(stream));
  } while (at < bytes.size());
  return responses;
}

}  // namespace acfgctl
