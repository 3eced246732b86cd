// Reading the library's own texts back in tests, through its diagnostic sink.
#ifndef ACFG_TESTS_SUPPORT_DIAG_CAPTURE_H
#define ACFG_TESTS_SUPPORT_DIAG_CAPTURE_H

#include <string>

#include "acfg/diag.h"

namespace acfg_test {

// While one lives, the library's texts are kept here instead of being written; its end
// restores the default sink. One at a time.
class DiagCapture {
 public:
  DiagCapture() { acfg_diag_sink_set(keep, this); }
  ~DiagCapture() { acfg_diag_sink_set(nullptr, nullptr); }
  DiagCapture(const DiagCapture &) = delete;
  DiagCapture &operator=(const DiagCapture &) = delete;

  // What the library wrote to its report stream (standard output by default) so far.
  const std::string &out() const { return out_; }
  // What it wrote to its error stream (standard error by default) so far.
  const std::string &err() const { return err_; }
  // Forgets what was kept so far.
  void clear() {
    out_.clear();
    err_.clear();
  }

 private:
  static void keep(void *ctx, acfg_diag_stream stream, const char *text, size_t length) {
    auto *self = static_cast<DiagCapture *>(ctx);
    (stream == ACFG_DIAG_ERR ? self->err_ : self->out_).append(text, length);
  }

  std::string out_;
  std::string err_;
};

}  // namespace acfg_test

#endif
