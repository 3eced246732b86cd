// What tests of acfgctl as a program share: running the installed acfgctl as a shell runs
// it, and test service processes that answer it over the real transport.
#ifndef ACFG_TESTS_TOOLS_ACFGCTL_FIXTURE_H
#define ACFG_TESTS_TOOLS_ACFGCTL_FIXTURE_H

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/msg.h"

namespace fs = std::filesystem;

// acfgctl as the tools package installs it, and what it installs beside it.
inline const std::string installed_acfgctl = ACFG_INSTALLED "/bin/acfgctl";
inline const std::string installed_completion =
    ACFG_INSTALLED "/share/bash-completion/completions/acfgctl";
inline const std::string installed_manual = ACFG_INSTALLED "/share/man/man1/acfgctl.1.gz";

// How acfgctl names the transport it looked in: the domain and its directory.
inline std::string where_looked() {
  msg_location where;
  EXPECT_EQ(msg_location_get(&where), 0);
  return " in transport domain \"" + std::string(where.domain) + "\" (" + where.dir + ")";
}

struct Outcome {
  int exit = -1;
  std::string out, err;
};

inline std::string slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of a gzip file, as the installed manual page is.
inline std::string unzipped(const std::string &path) {
  std::string text;
  FILE *pipe = popen(("gzip -dc " + path).c_str(), "r");
  if (pipe == nullptr) return text;
  char block[4096];
  while (std::size_t n = std::fread(block, 1, sizeof block, pipe)) text.append(block, n);
  EXPECT_EQ(pclose(pipe), 0) << path;
  return text;
}

// Starts the test service and waits until its SAP is bound; kills it when done.
class Service {
 public:
  Service(uint32_t sap, const std::string &mode, uint32_t uuid = 5, unsigned delay_ms = 0,
          const char *depends = "") {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ready[1], STDOUT_FILENO);
      close(ready[0]);
      std::string sap_text = std::to_string(sap), uuid_text = std::to_string(uuid),
                  delay_text = std::to_string(delay_ms);
      execl(TEST_SERVICE, TEST_SERVICE, sap_text.c_str(), mode.c_str(), uuid_text.c_str(),
            delay_text.c_str(), depends, nullptr);
      _exit(127);
    }
    close(ready[1]);
    char line[6] = {};
    EXPECT_EQ(read(ready[0], line, 5), 5);
    EXPECT_STREQ(line, "ready");
    close(ready[0]);
  }
  ~Service() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

// The configuration of the test service's mode tree, printed without filters.
inline const std::string tree_text =
    "feature vlans\n"
    "vlan 2\n"
    "vlan 10\n"
    "  name ten\n"
    "! interfaces\n"
    "interface Ethernet1/2\n"
    "  shutdown\n"
    "interface Ethernet1/10\n"
    "  description uplink\n"
    "  switchport\n";

class Acfgctl : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("acfgctl-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome run(const std::string &args) { return run_command(installed_acfgctl + " " + args); }

  // A shell command line, its output and errors caught.
  Outcome run_command(const std::string &line) {
    std::string command = line + " >" + (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }

  fs::path file(const std::string &name) const { return dir_ / name; }

  fs::path dir_;
};

#endif
