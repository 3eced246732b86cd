// Whole-file reads and writes for captures, failing with Exit::file and the reason.
#ifndef ACFGCTL_FILES_H
#define ACFGCTL_FILES_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace acfgctl {

// The file's bytes. Files larger than any answer can be are refused unread.
std::vector<uint8_t> read_file(const std::string &path);

// A file opened for writing before its content exists, so that a command can find out
// that it cannot write before it does the work. Opening creates the file when it is
// missing and changes nothing in one that exists; a file that it created and that never
// got its content is removed again.
class OutputFile {
 public:
  // Throws Failure(Exit::file) with the reason when path cannot be opened for writing.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Replaces the file's content with bytes, once. Throws Failure(Exit::file).
  void write(std::span<const uint8_t> bytes);

 private:
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
};

}  // namespace acfgctl

#endif
