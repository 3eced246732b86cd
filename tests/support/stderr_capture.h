// Reading back what a process, and the children it forks, write to standard error: the
// platform stand-ins' own lines, which do not go through the library's diagnostic sink.
#ifndef ACFG_TESTS_SUPPORT_STDERR_CAPTURE_H
#define ACFG_TESTS_SUPPORT_STDERR_CAPTURE_H

#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace acfg_test {

// The whole content of the file open at fd.
inline std::string text_of(int fd) {
  std::string text;
  char block[4096];
  ssize_t n;
  for (off_t at = 0; (n = pread(fd, block, sizeof block, at)) > 0; at += n)
    text.append(block, static_cast<size_t>(n));
  return text;
}

// How many times what occurs in text.
inline size_t occurrences(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// While one lives, standard error goes to a file of its own, children forked meanwhile
// included; text() reads it.
class StderrCapture {
 public:
  StderrCapture() : file_(memfd_create("stderr", MFD_CLOEXEC)), saved_(dup(STDERR_FILENO)) {
    dup2(file_, STDERR_FILENO);
  }
  ~StderrCapture() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(file_);
  }
  StderrCapture(const StderrCapture &) = delete;
  StderrCapture &operator=(const StderrCapture &) = delete;

  std::string text() const { return text_of(file_); }

 private:
  int file_;
  int saved_;
};

}  // namespace acfg_test

#endif
