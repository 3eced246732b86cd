// The Debian packages, made with cpack from this build tree (configured for /usr, as a
// distribution builds them): each holds its own files, stripped, with the dependencies
// that dpkg-shlibdeps finds and a description of its own; lintian finds nothing that the
// packages do not explain; installed with dpkg into a scratch root, acfgctl runs from
// there and the example service builds against the installed -dev package, runs and
// answers the installed acfgctl.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;  // the command's exit status, -1 if it did not exit
  std::string out;
};

// Runs a shell command; its standard error joins its output unless the command redirects it.
Outcome run(const std::string &command, bool with_stderr = true) {
  FILE *pipe = popen((command + (with_stderr ? " 2>&1" : "")).c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

const std::vector<std::string> kPackages = {"libacfg1", "libacfg-dev", "acfg-tools"};

class Packages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ =
        new fs::path(fs::temp_directory_path() / ("acfg-packages-" + std::to_string(getpid())));
    fs::create_directories(*scratch_);
    const Outcome cpack = run(std::string(ACFG_CPACK) + " --config " + ACFG_BINARY_DIR +
                              "/CPackConfig.cmake -B " + scratch_->string());
    for (const auto &entry : fs::directory_iterator(*scratch_)) {
      const std::string file = entry.path().filename().string();
      for (const std::string &name : kPackages) {
        if (!file.starts_with(name + "_")) continue;
        if (entry.path().extension() == ".deb") debs_[name] = entry.path().string();
      }
      if (entry.path().extension() == ".ddeb") ddebs_.insert(file.substr(0, file.find('_')));
    }
    cpack_log_ = cpack.out;
  }
  // Checked for each test rather than for the suite, where a failure would only skip them.
  void SetUp() override { ASSERT_EQ(debs_.size(), kPackages.size()) << cpack_log_; }
  static void TearDownTestSuite() {
    fs::remove_all(*scratch_);
    delete scratch_;
  }

  // Unpacks one package into a root of its own, to look at its files.
  static fs::path unpack(const std::string &package) {
    fs::path root = *scratch_ / ("root-" + package);
    fs::create_directories(root);
    EXPECT_EQ(run("dpkg-deb -x " + debs_[package] + " " + root.string()).out, "");
    return root / fs::path(ACFG_PREFIX).relative_path();
  }

  static std::string field(const std::string &package, const std::string &name) {
    std::string value = run("dpkg-deb -f " + debs_[package] + " " + name).out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  static fs::path *scratch_;
  static inline std::map<std::string, std::string> debs_;
  static inline std::set<std::string> ddebs_;
  static inline std::string cpack_log_;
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

// An ELF file without its symbol table or debug information.
void expect_stripped(const fs::path &file) {
  const Outcome sections = run("readelf -S --wide " + file.string());
  ASSERT_EQ(sections.status, 0) << sections.out;
  EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << file;
  EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos) << file;
}

TEST_F(Packages, RuntimeHoldsTheSharedLibrariesStripped) {
  fs::path prefix = unpack("libacfg1");
  const std::string lib = ACFG_LIBDIR;
  expect_files(prefix, {lib + "/libacfg.so.1", lib + "/libacfgplatform.so.1"},
               {lib + "/libacfg.so", "include/acfg/acfg.h", "bin/acfgctl"});
  expect_stripped(prefix / lib / "libacfg.so.1");
  expect_stripped(prefix / lib / "libacfgplatform.so.1");
  const std::string depends = field("libacfg1", "Depends");
  for (const char *dependency : {"libc6 (", "libglib2.0-0 (", "libstdc++6 ("})
    EXPECT_NE(depends.find(dependency), std::string::npos) << depends;
  EXPECT_TRUE(ddebs_.contains("libacfg1-dbgsym"));
}

// The symbols file names exactly what the libraries export, each name with a release: as
// dpkg-gensymbols compares them, failing on any difference (-c4).
TEST_F(Packages, SymbolsFileListsEveryExportedNameWithItsRelease) {
  const fs::path prefix = unpack("libacfg1");
  const fs::path control = *scratch_ / "control-libacfg1";
  ASSERT_EQ(run("dpkg-deb -e " + debs_["libacfg1"] + " " + control.string()).status, 0);
  const fs::path lib = prefix / ACFG_LIBDIR;
  const Outcome check = run(
      "dpkg-gensymbols -plibacfg1 -v" ACFG_VERSION " -P" + (*scratch_ / "root-libacfg1").string() +
      " -e" + (lib / "libacfg.so.1").string() + " -e" + (lib / "libacfgplatform.so.1").string() +
      " -I" + (control / "symbols").string() + " -O/dev/null -c4 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(Packages, DevHoldsHeadersLinksBuildFilesAndTheManual) {
  fs::path prefix = unpack("libacfg-dev");
  const std::string lib = ACFG_LIBDIR;
  expect_files(prefix,
               {"include/acfg/acfg.h", "include/acfg/acfg.hpp", "include/acfg/receive.h",
                "include/acfg/platform/msg.h", lib + "/libacfg.so",
                lib + "/cmake/acfg/acfgConfig.cmake", lib + "/cmake/acfg/acfgService.cmake",
                lib + "/cmake/acfg/acfgTargets.cmake", lib + "/pkgconfig/acfg.pc",
                "share/man/man3/respond.h.3.gz", "share/man/man3/acfg_respond.3.gz"},
               {lib + "/libacfg.so.1", "bin/acfgctl", "share/doc/acfg/html"});
  EXPECT_EQ(fs::read_symlink(prefix / lib / "libacfg.so"), "libacfg.so.1");
  EXPECT_EQ(fs::read_symlink(prefix / "share/man/man3/acfg_respond.3.gz"), "respond.h.3.gz");
  EXPECT_NE(field("libacfg-dev", "Depends").find("libacfg1 (= " ACFG_VERSION ")"),
            std::string::npos);
}

TEST_F(Packages, ToolsHoldAcfgctlStrippedAndItsManualPage) {
  fs::path prefix = unpack("acfg-tools");
  expect_files(
      prefix,
      {"bin/acfgctl", "share/man/man1/acfgctl.1.gz", "share/bash-completion/completions/acfgctl"},
      {"include/acfg/acfg.h", std::string(ACFG_LIBDIR) + "/libacfg.so.1"});
  EXPECT_NE(fs::status(prefix / "bin/acfgctl").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  expect_stripped(prefix / "bin/acfgctl");
  const std::string depends = field("acfg-tools", "Depends");
  for (const char *dependency : {"libacfg1 (= " ACFG_VERSION ")", "libc6 (", "libstdc++6 ("})
    EXPECT_NE(depends.find(dependency), std::string::npos) << depends;
  EXPECT_TRUE(ddebs_.contains("acfg-tools-dbgsym"));
}

TEST_F(Packages, EachHasADescriptionOfItsOwn) {
  std::set<std::string> synopses, descriptions;
  for (const std::string &package : kPackages) {
    const std::string description = field(package, "Description");
    synopses.insert(description.substr(0, description.find('\n')));
    descriptions.insert(description);
    EXPECT_NE(description.find('\n'), std::string::npos) << package << ": no long description";
  }
  EXPECT_EQ(synopses.size(), kPackages.size());
  EXPECT_EQ(descriptions.size(), kPackages.size());
}

TEST_F(Packages, LintianFindsNothingUnexplained) {
  std::string debs;
  for (const auto &[name, path] : debs_) debs += " " + path;
  // Tags on standard output; the note about running as root goes to standard error. Tags
  // that a package explains are in its lintian overrides, which lintian then keeps quiet.
  const Outcome lintian =
      run("lintian -I --fail-on error,warning,info" + debs + " 2>/dev/null", false);
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  EXPECT_EQ(lintian.out, "");
}

// dpkg installs the packages into a root of their own: unpacked, not configured, since
// configuring runs the maintainer scripts (ldconfig) inside that root, which has no shell.
TEST_F(Packages, InstalledWithDpkgTheyRunAndBuildTheExamples) {
  const fs::path root = *scratch_ / "dpkg-root";
  fs::create_directories(root / "var/lib/dpkg/info");
  fs::create_directories(root / "var/lib/dpkg/updates");
  std::FILE *status = std::fopen((root / "var/lib/dpkg/status").c_str(), "w");
  ASSERT_NE(status, nullptr);
  std::fclose(status);
  const Outcome install = run("dpkg --root=" + root.string() + " --unpack " + debs_["libacfg1"] +
                              " " + debs_["libacfg-dev"] + " " + debs_["acfg-tools"]);
  ASSERT_EQ(install.status, 0) << install.out;
  const Outcome listed = run("dpkg-query --admindir=" + (root / "var/lib/dpkg").string() +
                             " -W -f='${Package} ${Version}\\n'");
  EXPECT_EQ(listed.out, "acfg-tools " ACFG_VERSION "\nlibacfg-dev " ACFG_VERSION
                        "\nlibacfg1 " ACFG_VERSION "\n");

  const fs::path prefix = root / fs::path(ACFG_PREFIX).relative_path();
  const Outcome version = run((prefix / "bin/acfgctl").string() + " --version");
  EXPECT_EQ(version.status, 0) << version.out;
  EXPECT_EQ(version.out, ACFG_VERSION "\n");

  const std::string pkg_config_path = (prefix / ACFG_LIBDIR / "pkgconfig").string();
  for (const auto &[example, sap] :
       {std::pair{"minimal_service", "2001"}, {"cxx_service", "2002"}}) {
    SCOPED_TRACE(example);
    const fs::path build = *scratch_ / example;
    const Outcome configure =
        run(std::string("cmake -S ") + ACFG_SOURCE_DIR + "/examples/" + example + " -B " +
            build.string() + " -DCMAKE_PREFIX_PATH=" + prefix.string());
    ASSERT_EQ(configure.status, 0) << configure.out;
    const Outcome compile = run("cmake --build " + build.string());
    ASSERT_EQ(compile.status, 0) << compile.out;
    const Outcome check = run("PKG_CONFIG_PATH=" + pkg_config_path + " " + ACFG_SOURCE_DIR +
                              "/tests/install/check_example.sh " + prefix.string() + " " +
                              build.string() + " " + example + " " + sap);
    EXPECT_EQ(check.status, 0) << check.out;
  }

  const Outcome manual =
      run("MANPAGER=cat man -M " + (prefix / "share/man").string() + " acfg_respond");
  EXPECT_EQ(manual.status, 0) << manual.out;
  EXPECT_NE(manual.out.find("acfg_respond"), std::string::npos) << manual.out;
}

}  // namespace
