// A response as it arrives in chunks: completion, and faults placed at their stream byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "failure.h"
#include "stream.h"

namespace {

// One response message: the 16-byte chunk header, then the chunk's body bytes.
std::vector<uint8_t> chunk(const std::vector<uint8_t> &body, uint32_t from, uint32_t size,
                           bool last) {
  // The words are the last-chunk flag, the size of the whole body, the SAP and the size of this
  // chunk. The whole size is the same in each chunk of one body.
  const uint32_t header[4] = {last ? 1u : 0u, static_cast<uint32_t>(body.size()), 77, size};
  std::vector<uint8_t> payload(sizeof header + size);
  std::memcpy(payload.data(), header, sizeof header);
  // from + size must not exceed the body, as nothing checks it here.
  std::memcpy(payload.data() + sizeof header, body.data() + from, size);
  return payload;
}

// Each byte holds its own index, so a chunk put in the wrong place changes the body. Values repeat
// after 256 bytes.
std::vector<uint8_t> body_of(std::size_t size) {
  std::vector<uint8_t> body(size);
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(i);
  return body;
}

TEST(ChunkStream, PutsChunksTogetherAndPlacesBodyBytesInTheStream) {
  const std::vector<uint8_t> body = body_of(100);
  acfgctl::ChunkStream stream;
  std::vector<uint8_t> arrived;
  for (const auto &[from, size] : {std::pair{0u, 40u}, std::pair{40u, 40u}, std::pair{80u, 20u}}) {
    EXPECT_FALSE(stream.complete());
    const std::vector<uint8_t> message = chunk(body, from, size, from + size == body.size());
    stream.add(message);
    arrived.insert(arrived.end(), message.begin(), message.end());
  }
  ASSERT_TRUE(stream.complete());
  EXPECT_EQ(std::vector<uint8_t>(stream.body().begin(), stream.body().end()), body);
  EXPECT_EQ(stream.sap(), 77u);
  EXPECT_EQ(stream.size(), 3u * 16u + 100u);
  EXPECT_EQ(stream.chunks(), 3u);

  // The stream is kept as its body and headers, and written again byte for byte.
  std::vector<uint8_t> written;
  stream.write_stream([&](std::span<const uint8_t> piece) {
    written.insert(written.end(), piece.begin(), piece.end());
  });
  EXPECT_EQ(written, arrived);

  // Each chunk's header stands in front of its bytes: 16, 56 + 16 and 112 + 16 onwards.
  const std::pair<uint32_t, uint64_t> places[] = {{0, 16},   {39, 55},  {40, 72},
                                                  {79, 111}, {80, 128}, {99, 147}};
  for (const auto &[body_offset, stream_offset] : places)
    EXPECT_EQ(stream.stream_offset(body_offset), stream_offset) << body_offset;
}

TEST(ChunkStream, RefusedChunkIsPlacedAtItsStreamOffset) {
  const std::vector<uint8_t> body = body_of(100);
  acfgctl::ChunkStream stream;
  stream.add(chunk(body, 0, 40, false));
  std::vector<uint8_t> cut = chunk(body, 40, 40, false);
  // The whole chunk is 56 bytes. Cut to 30, it keeps its header, which promises 40 body bytes, but
  // only 14 follow.
  cut.resize(30);
  try {
    stream.add(cut);
    // Without this the test would pass if add did not throw.
    ADD_FAILURE() << "a cut chunk was taken";
  } catch (const acfgctl::Failure &failure) {
    EXPECT_EQ(failure.exit, acfgctl::Exit::bad_stream);
    // The first chunk took 16 + 40 bytes, so the refused one starts at byte 56.
    EXPECT_EQ(std::string(failure.what()),
              "byte 56: response: message shorter than its header or chunk");
  }
  EXPECT_FALSE(stream.complete());
}

}  // namespace
