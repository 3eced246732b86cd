#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "acfg/receive.h"
#include "failure.h"

namespace acfgctl {
namespace {

// The largest body the receiving side accepts, with room for the headers of its chunks.
constexpr uint64_t max_capture = 2ull * ACFG_RSP_BODY_MAX_DEFAULT;

using File = std::unique_ptr<FILE, decltype(&fclose)>;

[[noreturn]] void file_failure(const std::string &path, const std::string &why) {
  throw Failure(Exit::file, path + ": " + why);
}

}  // namespace

std::vector<uint8_t> read_file(const std::string &path) {
  File file(std::fopen(path.c_str(), "rb"), fclose);
  if (!file) file_failure(path, std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  while (std::size_t n = std::fread(block, 1, sizeof block, file.get())) {
    if (bytes.size() + n > max_capture)
      throw Failure(Exit::bad_stream,
                    path + ": larger than any answer (" + std::to_string(max_capture) + " bytes)");
    bytes.insert(bytes.end(), block, block + n);
  }
  if (std::ferror(file.get())) file_failure(path, std::strerror(errno));
  return bytes;
}

void write_file(const std::string &path, std::span<const uint8_t> bytes) {
  File file(std::fopen(path.c_str(), "wb"), fclose);
  if (!file) file_failure(path, std::strerror(errno));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    file_failure(path, std::strerror(errno));
  if (std::fclose(file.release()) != 0) file_failure(path, std::strerror(errno));
}

}  // namespace acfgctl
