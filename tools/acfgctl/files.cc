/*
 * Reads a whole input into memory under a size limit, and writes a capture so that a regular
 * target changes only at the very end. The CaptureOutput constructor chooses the route: standard
 * output, direct writing, or a temporary file. write() may then be called repeatedly, and commit()
 * once, last; destruction without it removes the temporary file.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "acfg/receive.h"
#include "failure.h"

namespace acfgctl {
namespace {

// The largest body the receiving side accepts, with room for the headers of its chunks.
constexpr uint64_t max_capture = 2ull * ACFG_RSP_BODY_MAX_DEFAULT;

using File = std::unique_ptr<FILE, decltype(&fclose)>;

[[noreturn]] void file_failure(const std::string &name, const std::string &why) {
  throw Failure(Exit::file, name + ": " + why);
}

// The mode that a new file gets from open(2): 0666 less the umask.
mode_t new_file_mode() {
  // umask can be read only by setting it, so the old mask is put back at once. A mask of 022 gives
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string input_name(const std::string &path) {
  return path == "-" ? "standard input" : path;
}

std::string output_name(const std::string &path) {
  return path == "-" ? "standard output" : path;
}

std::vector<uint8_t> read_input(const std::string &path) {
  const std::string name = input_name(path);
  // Stays null for standard input, so that stdin is not closed on return.
  File opened(path == "-" ? nullptr : std::fopen(path.c_str(), "rb"), fclose);
  FILE *file = path == "-" ? stdin : opened.get();
  if (file == nullptr) file_failure(name, std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  while (std::size_t n = std::fread(block, 1, sizeof block, file)) {
    if (bytes.size() + n > max_capture)
      throw Failure(Exit::bad_stream,
                    name + ": larger than any answer (" + std::to_string(max_capture) + " bytes)");
    bytes.insert(bytes.end(), block, block + n);
  }
  if (std::ferror(file)) file_failure(name, std::strerror(errno));
  return bytes;
}

CaptureOutput::CaptureOutput(const std::string &path) : name_(output_name(path)) {
  if (path == "-") {
    file_ = stdout;
    standard_output_ = true;
    return;
  }
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) fail(std::strerror(errno));
  if (exists && S_ISDIR(st.st_mode)) fail(std::strerror(EISDIR));
  if (exists && !S_ISREG(st.st_mode)) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) fail(std::strerror(errno));
    return;
  }
  // rename needs permission on the directory, not on the file, so without this check a read-only
  // file would be replaced.
  if (exists && access(path.c_str(), W_OK) != 0) fail(std::strerror(errno));
  // A symbolic link stays one: the file it names is replaced.
  char resolved[PATH_MAX];
  target_ = exists && realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  // The same directory means the same file system, which rename needs.
  temporary_ = target_ + ".acfgctl-XXXXXX";
  const int fd = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd < 0) {
    temporary_.clear();
    fail(std::strerror(errno));
  }
  // mkostemp creates the file with mode 0600, which would otherwise become the target's mode.
  if (fchmod(fd, exists ? st.st_mode & 07777 : new_file_mode()) != 0 ||
      (file_ = fdopen(fd, "wb")) == nullptr) {
    // The destructor does not run when the constructor throws, so descriptor and file are released
    // here. errno is saved first, as close and unlink may change it.
    const int error = errno;
    close(fd);
    unlink(temporary_.c_str());
    fail(std::strerror(error));
  }
  removed_if_interrupted_.emplace(temporary_);
}

CaptureOutput::~CaptureOutput() {
  if (file_ != nullptr && !standard_output_) std::fclose(file_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void CaptureOutput::fail(const std::string &why) const {
  file_failure(name_, why);
}

void CaptureOutput::write(std::span<const uint8_t> bytes) {
  if (file_ == nullptr) fail("written already");
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(std::strerror(errno));
}

void CaptureOutput::commit() {
  if (file_ == nullptr) fail("written already");
  FILE *file = file_;
  // Cleared before anything can fail, so that the destructor does not close the stream a second
  // time.
  file_ = nullptr;
  if (standard_output_) {
    if (std::fflush(file) != 0) fail(std::strerror(errno));
    return;
  }
  // Synced before the rename, so that the target's name does not come to stand for data not yet on
  // disk. Pipes and devices are only flushed, as fsync may not work on them.
  const bool written = std::fflush(file) == 0 && (temporary_.empty() || fsync(fileno(file)) == 0);
  const int error = errno;
  if (std::fclose(file) != 0 || !written) fail(std::strerror(written ? errno : error));
  if (temporary_.empty()) return;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
  // The name no longer exists after the rename, so the destructor must not unlink it.
  temporary_.clear();
  removed_if_interrupted_.reset();
}

}  // namespace acfgctl
