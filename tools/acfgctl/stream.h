// A response as it arrives: chunks put together by the library's reassembly, the body
// decoded by the library's decoder, and every fault placed at its byte in the stream.
//
// A chunk stream is the payloads of a response's messages back to back, exactly as they
// arrived: each a 16-byte chunk header and chunk_size body bytes. That is what `acfgctl
// capture` writes, and offsets in messages count bytes of that stream.
#ifndef ACFGCTL_STREAM_H
#define ACFGCTL_STREAM_H

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "acfg/receive.h"
#include "acfg/respond.h"
#include "model.h"

namespace acfgctl {

class ChunkStream {
 public:
  // first_byte: where the stream starts in the file or answer its offsets count in.
  explicit ChunkStream(uint64_t first_byte = 0);
  ~ChunkStream();
  ChunkStream(const ChunkStream &) = delete;
  ChunkStream &operator=(const ChunkStream &) = delete;

  // Takes the payload of the next response message. Throws Failure(Exit::bad_stream)
  // naming the chunk's offset in the stream when the library refuses it.
  void add(std::span<const uint8_t> payload);

  bool complete() const;
  uint64_t size() const { return stream_size_; }         // stream bytes taken
  std::size_t chunks() const { return chunks_.size(); }  // messages taken
  std::span<const uint8_t> body() const;                 // once complete
  uint32_t sap() const;                                  // the responder's, from the first chunk
  uint32_t body_received() const { return body_size_; }  // body bytes taken
  uint32_t body_size() const;  // as the first chunk announced it; 0 before it

  // The stream offset of a body byte, for faults that the decoder finds in the body.
  uint64_t stream_offset(uint32_t body_offset) const;

  // The stream as it arrived, byte for byte, handed to write piece by piece: each chunk's
  // header, then its bytes of the body. The stream is kept as its body and the chunk
  // headers only, so that an answer is held once.
  void write_stream(const std::function<void(std::span<const uint8_t>)> &write) const;

 private:
  struct Chunk {
    uint64_t stream_offset;                   // where its header starts
    uint32_t body_offset;                     // where its data lands in the body
    uint8_t header[ACFG_RSP_CHUNK_HDR_SIZE];  // as it arrived
  };
  acfg_rsp_reasm reasm_;
  std::vector<Chunk> chunks_;
  uint64_t first_byte_;
  uint64_t stream_size_ = 0;
  uint32_t body_size_ = 0;
};

// Decodes a complete body into the answer of service sap. Throws Failure(Exit::bad_stream)
// for a malformed body, its message placing the fault with `where` (given a body offset),
// and for a body shorter than its length word says, "truncated: N of M bytes".
Response decode_body(std::span<const uint8_t> body, uint32_t sap,
                     const std::function<std::string(uint32_t)> &where);

// Decodes the body of a complete stream; faults in it are placed at their stream byte.
Response decode_stream(const ChunkStream &stream);

// Decodes a bare body, as `capture --body` writes it; faults are placed at their byte.
// Throws as decode_body.
Response decode_bare_body(std::span<const uint8_t> bytes);

// Decodes the chunk streams of one or more services, back to back, each complete, as
// `capture` writes them; first_byte is where they start in the file. Throws
// Failure(Exit::bad_stream) for a malformed stream, naming the byte of the whole file,
// and for one cut short, "truncated at byte N: ..." with what is there and what is not.
std::vector<Response> decode_captures(std::span<const uint8_t> bytes, uint64_t first_byte = 0);

}  // namespace acfgctl

#endif
