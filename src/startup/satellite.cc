// Per-satellite split of a saved configuration.
//
// A satellite switch n (101 to 199) owns the interfaces whose names carry n as their first
// component, so its sections are found by the marker "n/1/". A section is an interface
// line with the marker and the lines after it that are indented by two blanks or carry
// the marker themselves; the first other line ends it and is dropped.
//
// Lines are read in pieces of at most kLineMax - 1 bytes, each with its real length. A
// piece that does not end in a newline is continued by the next one, and a line's pieces
// share the fate of its first: a long line is written whole or dropped whole, and the
// section around it stays intact.
//
// Configuration text holds no NUL byte. A line whose first piece has one is refused: it is
// neither written nor taken as a section's start or end. A NUL in a later piece of a long
// line drops the rest of that line; a line being written is then ended with its newline.
// Either way the next line stays a line of its own.
#include "acfg/startup.h"

#include <syslog.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "trace/trace.h"

char intf_name[64];

namespace acfg {
namespace {

constexpr std::size_t kLineMax = 4096;
constexpr std::size_t kZebUriMax = 4096;
// The split traces to a debug element of its own, not to the service's.
constexpr uint32_t kZebDbgElem = 100;
constexpr const char *kAssociation = "zeb associate ";

struct FileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool is_absolute(const char *path) {
  return path != nullptr && path[0] == '/';
}

bool valid_zeb_id(int32_t zeb_id) {
  return zeb_id >= ACFG_ZEB_ID_MIN && zeb_id <= ACFG_ZEB_ID_MAX;
}

const char *open_mode(int32_t write_mode) {
  switch (write_mode) {
    case ACFG_ZEB_WRITE_TRUNCATE:
      return "w+";
    case ACFG_ZEB_WRITE_APPEND:
      return "a+";
    default:
      return "";  // fopen refuses it, and the split fails as for any file that won't open
  }
}

// Reads the source one line at a time, in pieces that fit the line buffer.
class LineReader {
 public:
  explicit LineReader(std::FILE *file) : file_(file) {}

  // The next piece, NUL-terminated, or null at the end of the file.
  const char *next() {
    line_start_ = piece_ends_line_;
    std::size_t length = 0;
    int c = 0;
    while (length < buffer_.size() - 1 && (c = getc_unlocked(file_)) != EOF) {
      buffer_[length++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (length == 0) return nullptr;
    buffer_[length] = '\0';
    piece_ends_line_ = buffer_[length - 1] == '\n';
    is_text_ = std::memchr(buffer_.data(), '\0', length) == nullptr;
    return buffer_.data();
  }
  // True when the piece that next() returned begins a line; false for a continuation.
  bool line_start() const { return line_start_; }
  // False when the piece holds a NUL byte: it is no configuration text.
  bool is_text() const { return is_text_; }
  bool failed() const { return std::ferror(file_) != 0; }

 private:
  std::FILE *file_;
  std::array<char, kLineMax> buffer_{};
  bool piece_ends_line_ = true;
  bool line_start_ = true;
  bool is_text_ = true;
};

bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads the number of an association line as the pattern "  zeb associate %d" does: any
// run of blanks (none too) where the pattern has one, the two words, then a decimal number
// with an optional sign. Nothing when no number follows; a number beyond the range of a
// 32-bit int reads as 0, which names no satellite, on every ABI alike.
std::optional<int32_t> association_number(const char *line) {
  const char *p = line;
  for (const char *word : {"zeb", "associate"}) {
    while (is_blank(*p)) ++p;
    const std::size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0) return std::nullopt;
    p += n;
  }
  while (is_blank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return std::nullopt;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX + int64_t{1}) return 0;
  }
  value = negative ? -value : value;
  return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

// Copies the sections of one satellite from source into a file opened on first need.
class SectionCopier {
 public:
  SectionCopier(int32_t zeb_id, const char *out_path, const char *mode)
      : zeb_id_(zeb_id), out_path_(out_path), mode_(mode) {
    std::snprintf(marker_, sizeof marker_, "%d/1/", zeb_id);
  }

  uint32_t copy(LineReader &source) {
    bool in_section = false;
    bool keep_line = false;  // the fate of the line that the current piece belongs to
    while (const char *piece = source.next()) {
      if (!source.line_start()) {
        if (keep_line && !source.is_text()) {
          keep_line = false;
          if (!write("\n")) return ACFG_E_INVALID;
        }
        if (keep_line && !write(piece)) return ACFG_E_INVALID;
        continue;
      }
      if (!source.is_text()) {
        keep_line = false;  // refused, and with it the rest of its line
        continue;
      }
      if (in_section) {
        if (std::strncmp(piece, "  ", 2) == 0 || has_marker(piece)) {
          keep_line = true;
        } else if (piece[0] == '\n') {
          keep_line = false;
        } else {
          // The line that ends the section is dropped, not taken as a section start.
          in_section = keep_line = false;
          if (!write("\n")) return ACFG_E_INVALID;
          continue;
        }
      } else {
        keep_line = in_section = has_marker(piece) && std::strstr(piece, "interface") != nullptr;
        if (in_section && out_ == nullptr && !open_output()) return ACFG_E_INVALID;
      }
      if (keep_line && !write(piece)) return ACFG_E_INVALID;
    }
    if (in_section && !write("\n")) return ACFG_E_INVALID;
    if (source.failed()) return ACFG_E_INVALID;
    return close_output() ? 0 : ACFG_E_INVALID;
  }

 private:
  bool has_marker(const char *piece) const { return std::strstr(piece, marker_) != nullptr; }

  bool open_output() {
    out_.reset(std::fopen(out_path_, mode_));
    if (out_ != nullptr) return true;
    const int error = errno;
    acfg_trace_elem(kZebDbgElem,
                    "%s : %d : %d \nUnable to open output cfg file for zeb %d errno %d(%s)\n\n",
                    "acfg_parse_zeb_config", 1530, static_cast<int>(getpid()), zeb_id_, error,
                    std::strerror(error));
    syslog(LOG_CRIT, "\nUnable to open output cfg file %s for zeb %d errno %d(%s)\n", out_path_,
           zeb_id_, error, std::strerror(error));
    return false;
  }

  bool write(const char *text) { return std::fputs(text, out_.get()) != EOF; }

  // Closes the satellite file, if one was opened; false when its contents did not all
  // reach it (a full disk shows only here, when the last buffer is written).
  bool close_output() {
    if (out_ == nullptr) return true;
    return std::fclose(out_.release()) == 0;
  }

  int32_t zeb_id_;
  const char *out_path_;
  const char *mode_;
  char marker_[16];
  File out_;
};

}  // namespace
}  // namespace acfg

char *acfg_get_zeb_config_uri(int32_t zeb_id, const char *dst_dir) {
  static char uri[acfg::kZebUriMax];
  if (dst_dir == nullptr || !acfg::valid_zeb_id(zeb_id)) return nullptr;
  const int length = std::snprintf(uri, sizeof uri, "%s/zeb_id_%d.cfg", dst_dir, zeb_id);
  // A cut name would name some other file.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof uri) return nullptr;
  return uri;
}

uint32_t acfg_parse_zeb_config(int32_t zeb_id, const char *src_path, const char *dst_dir,
                               int32_t write_mode) {
  if (!acfg::is_absolute(src_path) || !acfg::is_absolute(dst_dir)) return ACFG_E_INVALID;
  const acfg::File source(std::fopen(src_path, "r"));
  if (source == nullptr) {
    syslog(LOG_CRIT, "\n%s() %d : source_file %s is not valid\n", "acfg_parse_zeb_config", 1502,
           src_path);
    return ACFG_E_INVALID;
  }
  const char *const out_path = acfg_get_zeb_config_uri(zeb_id, dst_dir);
  if (out_path == nullptr) return ACFG_E_INVALID;
  acfg::LineReader reader(source.get());
  return acfg::SectionCopier(zeb_id, out_path, acfg::open_mode(write_mode)).copy(reader);
}

uint32_t acfg_parse_all_zeb_config(const char *src_path, const char *dst_dir, int32_t write_mode) {
  if (!acfg::is_absolute(src_path) || !acfg::is_absolute(dst_dir)) return ACFG_E_INVALID;
  std::bitset<ACFG_ZEB_ID_MAX - ACFG_ZEB_ID_MIN + 1> associated;
  {
    const acfg::File source(std::fopen(src_path, "r"));
    if (source == nullptr) return ACFG_E_INVALID;
    acfg::LineReader reader(source.get());
    // A line whose number does not read leaves the previous one in force.
    int32_t zeb_id = 0;
    while (const char *piece = reader.next()) {
      if (!reader.line_start() || !reader.is_text() ||
          std::strstr(piece, acfg::kAssociation) == nullptr)
        continue;
      zeb_id = acfg::association_number(piece).value_or(zeb_id);
      if (acfg::valid_zeb_id(zeb_id)) associated.set(zeb_id - ACFG_ZEB_ID_MIN);
    }
  }

  uint32_t status = 0;
  for (int32_t zeb_id = ACFG_ZEB_ID_MIN; zeb_id <= ACFG_ZEB_ID_MAX; ++zeb_id) {
    if (!associated.test(zeb_id - ACFG_ZEB_ID_MIN)) continue;
    status = acfg_parse_zeb_config(zeb_id, src_path, dst_dir, write_mode);
    if (status != 0)
      acfg_trace_elem(acfg::kZebDbgElem, "%s : %d : %d \nError parsing config for zeb %d\n\n",
                      "acfg_parse_all_zeb_config", 1618, static_cast<int>(getpid()), zeb_id);
  }
  return status;
}
