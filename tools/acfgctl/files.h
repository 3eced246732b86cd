// Whole-file reads and writes for captures, failing with Exit::file and the reason. The
// path "-" stands for standard input or standard output.
#ifndef ACFGCTL_FILES_H
#define ACFGCTL_FILES_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "removed_if_interrupted.h"

namespace acfgctl {

// How messages name a path: "standard input" or "standard output" for "-".
std::string input_name(const std::string &path);
std::string output_name(const std::string &path);

// The file's bytes, or standard input's for "-". Input larger than any capture can be is
// refused without reading on.
std::vector<uint8_t> read_input(const std::string &path);

// Where a capture goes, opened before any service is asked, so that a file that cannot
// be written costs no request. A regular file, or one not there yet, is written to a
// temporary file beside it, which replaces it only once the whole capture is in it: a
// capture that fails, or that a signal ends, leaves the file as it was and nothing beside
// it. Standard output ("-"), and a file that is neither regular nor a directory (a pipe, a
// device), are written directly.
class CaptureOutput {
 public:
  // Throws Failure(Exit::file) with the reason when path cannot be written.
  explicit CaptureOutput(const std::string &path);
  ~CaptureOutput();  // removes a temporary file that was never put in place
  CaptureOutput(const CaptureOutput &) = delete;
  CaptureOutput &operator=(const CaptureOutput &) = delete;

  // Appends bytes. Throws Failure(Exit::file).
  void write(std::span<const uint8_t> bytes);

  // Puts the capture in place: written out and synced, then renamed over the file with
  // the file's permissions. Throws Failure(Exit::file).
  void commit();

  bool is_standard_output() const { return standard_output_; }

 private:
  [[noreturn]] void fail(const std::string &why) const;

  std::string name_;       // for messages
  std::string target_;     // the file to replace; empty when written directly
  std::string temporary_;  // beside it, until commit
  std::optional<RemovedIfInterrupted> removed_if_interrupted_;  // the temporary file
  FILE *file_ = nullptr;
  bool standard_output_ = false;
};

}  // namespace acfgctl

#endif
