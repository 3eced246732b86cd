/*
 * Reads capture files whole into memory and writes them through a descriptor opened ahead of the
 * content. An OutputFile is constructed first and written once; write() sets the descriptor to -1
 * when the last byte is out, and the destructor takes that as the sign that nothing has to be
 * undone. Errors leave as a Failure that names the path.
 */
#include "files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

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
    // Checked before the block is appended, so the vector never grows past max_capture; a file of
    // exactly that size is accepted.
    if (bytes.size() + n > max_capture)
      throw Failure(Exit::bad_stream,
                    path + ": larger than any answer (" + std::to_string(max_capture) + " bytes)");
    bytes.insert(bytes.end(), block, block + n);
  }
  if (std::ferror(file.get())) file_failure(path, std::strerror(errno));
  return bytes;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT) {
    // O_EXCL makes created_ true only for a file made by this very call. If another process
    // creates it between the two opens, this one fails, and the destructor cannot unlink a file
    // that is not ours.
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created_ = fd_ >= 0;
  }
  if (fd_ < 0) file_failure(path_, std::strerror(errno));
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  close(fd_);
  if (created_) unlink(path_.c_str());
}

void OutputFile::write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) file_failure(path_, "written already");
  // Truncation waits until the content is at hand, so a command that fails earlier leaves an
  // existing file as it was.
  if (ftruncate(fd_, 0) != 0) file_failure(path_, std::strerror(errno));
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) file_failure(path_, std::strerror(n < 0 ? errno : EIO));
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  int fd = fd_;
  fd_ = -1;  // the content is there: the file stays, whatever close says
  if (close(fd) != 0) file_failure(path_, std::strerror(errno));
}

}  // namespace acfgctl
