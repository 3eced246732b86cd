// A temporary directory for one test, removed with everything in it, and small helpers
// to write and read whole files.
#ifndef ACFG_TESTS_STARTUP_TEMP_DIR_H
#define ACFG_TESTS_STARTUP_TEMP_DIR_H

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace acfg_test {

// Gives each test a directory of its own that lasts as long as its TempDir object, with whole-file
// helpers to fill and inspect it.
inline void write_file(const std::string &path, const std::string &contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened reads as an empty string; use file_exists to tell a missing file
// from an empty one.
inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

inline bool file_exists(const std::string &path) {
  return access(path.c_str(), F_OK) == 0;
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/acfg-test-XXXXXX";
    const char *made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path_ = made != nullptr ? made : "/nonexistent";
  }
  ~TempDir() {
    // FTW_DEPTH visits contents before their directory, which remove needs to find empty. FTW_PHYS
    // keeps links from being followed, so a link goes and its target stays.
    nftw(
        path_.c_str(),
        [](const char *path, const struct stat *, int, FTW *) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  // A copy would remove the same directory a second time, possibly while the other object still
  // uses it.
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace acfg_test

#endif
