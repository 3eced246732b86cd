// The Debian packages: made with cpack from this build tree, unpacked into a scratch root,
// each holding its own files and naming its dependencies.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string &command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

class Packages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ =
        new fs::path(fs::temp_directory_path() / ("acfg-packages-" + std::to_string(getpid())));
    fs::create_directories(*scratch_);
    std::string log = run(std::string(ACFG_CPACK) + " --config " + ACFG_BINARY_DIR +
                          "/CPackConfig.cmake -B " + scratch_->string());
    for (const char *name : {"libacfg1", "libacfg-dev", "acfg-tools"}) {
      for (const auto &entry : fs::directory_iterator(*scratch_))
        if (entry.path().extension() == ".deb" &&
            entry.path().filename().string().starts_with(std::string(name) + "_"))
          debs_[name] = entry.path().string();
    }
    ASSERT_EQ(debs_.size(), 3u) << log;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*scratch_);
    delete scratch_;
  }

  // Unpacks one package into a root of its own, as dpkg would install it.
  static fs::path unpack(const std::string &package) {
    fs::path root = *scratch_ / ("root-" + package);
    fs::create_directories(root);
    std::string out = run("dpkg -x " + debs_[package] + " " + root.string());
    EXPECT_EQ(out, "");
    return root / fs::path(ACFG_PREFIX).relative_path();
  }

  static std::string field(const std::string &package, const std::string &name) {
    std::string value = run("dpkg-deb -f " + debs_[package] + " " + name);
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  static fs::path *scratch_;
  static inline std::map<std::string, std::string> debs_;
};

fs::path *Packages::scratch_ = nullptr;

void expect_files(const fs::path &prefix, const std::vector<std::string> &present,
                  const std::vector<std::string> &absent) {
  // Development links point into the runtime package, so links are not followed.
  for (const std::string &file : present)
    EXPECT_TRUE(fs::exists(fs::symlink_status(prefix / file))) << file;
  for (const std::string &file : absent)
    EXPECT_FALSE(fs::exists(fs::symlink_status(prefix / file))) << file;
}

TEST_F(Packages, RuntimeHoldsTheSharedLibrariesOnly) {
  fs::path prefix = unpack("libacfg1");
  expect_files(prefix,
               {std::string(ACFG_LIBDIR) + "/libacfg.so.1",
                std::string(ACFG_LIBDIR) + "/libacfgplatform.so.1"},
               {std::string(ACFG_LIBDIR) + "/libacfg.so", "include/acfg/acfg.h", "bin/acfgctl"});
  EXPECT_EQ(field("libacfg1", "Depends"), "libglib2.0-0");
}

TEST_F(Packages, DevHoldsHeadersLinksAndBuildFiles) {
  fs::path prefix = unpack("libacfg-dev");
  const std::string lib = ACFG_LIBDIR;
  expect_files(prefix,
               {"include/acfg/acfg.h", "include/acfg/receive.h", "include/acfg/platform/msg.h",
                lib + "/libacfg.so", lib + "/cmake/acfg/acfgConfig.cmake",
                lib + "/cmake/acfg/acfgTargets.cmake", lib + "/pkgconfig/acfg.pc"},
               {lib + "/libacfg.so.1", "bin/acfgctl"});
  EXPECT_EQ(fs::read_symlink(prefix / lib / "libacfg.so"), "libacfg.so.1");
  EXPECT_NE(field("libacfg-dev", "Depends").find("libacfg1 (= " ACFG_VERSION ")"),
            std::string::npos);
}

TEST_F(Packages, ToolsHoldAcfgctlAndItsManualPage) {
  fs::path prefix = unpack("acfg-tools");
  expect_files(prefix, {"bin/acfgctl", "share/man/man1/acfgctl.1"},
               {"include/acfg/acfg.h", std::string(ACFG_LIBDIR) + "/libacfg.so.1"});
  EXPECT_NE(fs::status(prefix / "bin/acfgctl").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  EXPECT_EQ(field("acfg-tools", "Depends"), "libacfg1 (= " ACFG_VERSION ")");
}

}  // namespace
