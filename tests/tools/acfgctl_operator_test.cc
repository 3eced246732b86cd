// acfgctl as an operator meets it: interfaces given by name, messages that say what went
// wrong and what to do, and output on a terminal.
#include <gtest/gtest.h>

#include <grp.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/cli_ifname.h"
#include "tools/acfgctl_fixture.h"

namespace {

// How the terminal of a run is set up.
struct TerminalSetup {
  unsigned short columns = 80;
  bool errors_too = false;      // standard error on the terminal too, not in a file
  std::string interrupt_after;  // once the terminal shows this, the operator types ^C
};

// acfgctl run as a shell command on a terminal of 24 rows, its standard output that
// terminal. The terminal passes output through unchanged (no newline translation), so the
// test sees the bytes acfgctl wrote, and turns ^C into SIGINT for acfgctl, as an
// operator's does. An exit by a signal gives 128 and its number, as the shell says.
class OnTerminal : public Acfgctl {
 protected:
  Outcome run_on_terminal(const std::string &args, const std::string &environment = "",
                          const TerminalSetup &setup = {}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = setup.columns;
    termios mode{};
    cfmakeraw(&mode);
    mode.c_lflag |= ISIG;
    mode.c_cc[VINTR] = '\x03';
    int terminal = -1;
    const std::string command = environment + " " + installed_acfgctl + " " + args +
                                (setup.errors_too ? "" : " 2>" + file("err").string());
    pid_t pid = forkpty(&terminal, nullptr, &mode, &size);
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    EXPECT_GT(pid, 0);
    Outcome outcome;
    bool interrupted = setup.interrupt_after.empty();
    char block[4096];
    ssize_t n;
    // The terminal reports EIO once every process holding it has gone.
    while ((n = read(terminal, block, sizeof block)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) outcome.out.append(block, static_cast<size_t>(n));
      if (!interrupted && outcome.out.find(setup.interrupt_after) != std::string::npos)
        interrupted = write(terminal, "\x03", 1) == 1;
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exit = WIFEXITED(status)     ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
    if (!setup.errors_too) outcome.err = slurp(file("err"));
    return outcome;
  }

  // The texts of the progress lines shown, each between its carriage return and the
  // erase to the end of the row.
  static std::vector<std::string> progress_lines(const std::string &shown) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = shown.find("\racfgctl: ", at)) != std::string::npos;) {
      std::size_t end = shown.find("\033[K", at);
      lines.push_back(shown.substr(at + 1, end - at - 1));
      at = end;
    }
    return lines;
  }

  // A program on PATH that stands in for less: it names its arguments and counts lines.
  std::string fake_less_path() {
    fs::create_directories(file("bin"));
    // The temporary stream closes at the end of this statement, so the script is complete before
    // anything runs it. The tr removes the padding that some versions of wc put before the number.
    std::ofstream(file("bin/less")) << "#!/bin/sh\necho \"less $*\"\nwc -l | tr -d ' '\n";
    fs::permissions(file("bin/less"), fs::perms::owner_all);
    // $PATH stays literal here and is expanded by the shell that run_on_terminal() starts. Keeping
    // the old directories behind the new one lets the script still find wc and tr.
    return "PATH=" + file("bin").string() + ":$PATH";
  }
};

// Interfaces as an operator types them on the switch: the service echoes the interfaces
// and VLANs that its request carried.
TEST_F(Acfgctl, IfindexTakesInterfaceNamesAsTyped) {
  Service service(2001, "tree");
  struct Case {
    const char *args;
    const char *echoed;
  };
  const Case cases[] = {
      {"--ifindex Ethernet1/2,Ethernet101/1/7,port-channel5,Vlan10,loopback0,mgmt0,0x1000100a,"
       "Ethernet1/2",
       "! interfaces Ethernet1/2 Ethernet101/1/7 port-channel5 Vlan10 loopback0 mgmt0 "
       "Ethernet1/10\n"},
      {"--ifindex eth1/2,Po5,lo0,MGMT0",
       "! interfaces Ethernet1/2 port-channel5 loopback0 mgmt0\n"},
      {"--ifindex Ethernet1/1-4", "! interfaces Ethernet1/1 Ethernet1/2 Ethernet1/3 Ethernet1/4\n"},
      {"--ifindex 'Ethernet1/1, 1/3,Vlan10,20'",
       "! interfaces Ethernet1/1 Ethernet1/3 Vlan10 Vlan20\n"},
      {"--vlan '10 - 12, 20'", "! vlans 10 11 12 20\n"},  // blanks as --ifindex takes them
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run(std::string("show-run --sap 2001 --quiet ") + c.args);
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.out.find(c.echoed), std::string::npos) << r.out;
  }

  struct Refused {
    const char *args;
    const char *err;
  };
  const Refused refused[] = {
      {"--ifindex Vlan10,Ethernet1/0",
       "acfgctl: --ifindex: \"Ethernet1/0\" is neither a number nor a name such as "
       "Ethernet1/2, eth1/1-4, Ethernet101/1/7, Po5, Vlan10,20, lo0, mgmt0\n"},
      {"--ifindex v10", "acfgctl: --ifindex: \"v10\" is ambiguous: Vlan or vfc\n"},
      {"--ifindex Eth1/4094-4097",
       "acfgctl: --ifindex: \"Eth1/4094-4097\": Ethernet1/4096 names no interface\n"},
  };
  for (const Refused &c : refused) {
    SCOPED_TRACE(c.args);
    Outcome r = run(std::string("show-run --sap 2001 ") + c.args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, c.err);
  }
}

// A service started in another transport domain is not found; the message says where
// acfgctl looked, so that the operator sees the domains differ.
TEST_F(Acfgctl, NoServiceNamesTheDomainLookedIn) {
  Service service(2001, "tree");
  // Copied into a string because the pointer from getenv may no longer hold the old value after
  // setenv. main() sets the variable, so it is not null here.
  const std::string own = getenv("ACFG_MSG_DOMAIN");
  setenv("ACFG_MSG_DOMAIN", (own + "-other").c_str(), 1);
  // Must be taken while the changed domain is in force. The check for "-other" further down proves
  // that the location did follow the variable, so the expected message is not built from the old
  // domain.
  const std::string elsewhere = where_looked();
  Outcome r = run("show-run --sap 2001");
  setenv("ACFG_MSG_DOMAIN", own.c_str(), 1);
  EXPECT_EQ(r.exit, 3);
  EXPECT_NE(elsewhere.find("\"" + own + "-other\""), std::string::npos) << elsewhere;
  EXPECT_EQ(r.err, "acfgctl: no service listens at SAP 2001" + elsewhere + "\n");
  // With the domain restored the same service answers, which shows that the domain alone caused
  // the failure above.
  EXPECT_EQ(run("show-run --sap 2001 --quiet").exit, 0);
}

// Run as other users, as the switch's operators log in: a member of the operators' group
// reads the configuration of a service of root, named or found among all that run (and
// hears that root's domain was looked in for a SAP where nothing listens), and anyone
// else is told who may.
TEST_F(Acfgctl, AsAnotherUserOnlyTheOperatorsGroupAsksRootsServices) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run acfgctl as other users";
  constexpr uid_t kOperator = 64996, kOutsider = 65534;  // a uid of this test, and nobody
  std::string group_name;
  gid_t gid = 0;
  setgrent();
  for (const group *g; (g = getgrent()) != nullptr && group_name.empty();)
    if (g->gr_gid != 0 && g->gr_gid != kOutsider) {
      group_name = g->gr_name;
      gid = g->gr_gid;
    }
  endgrent();
  if (group_name.empty()) GTEST_SKIP() << "no group to make the operators' group of";
  setenv("ACFG_OPERATORS_GROUP", group_name.c_str(), 1);
  Service service(2001, "tree");
  auto run_as = [this](uid_t uid, const std::string &groups, const std::string &args) {
    const std::string user = std::to_string(uid);
    return run_command("setpriv --reuid=" + user + " --regid=" + user + " " + groups +
                       " env -u XDG_RUNTIME_DIR " + installed_acfgctl + " " + args);
  };
  const std::string in_group = "--groups=" + std::to_string(gid);
  const Outcome member = run_as(kOperator, in_group, "show-run --sap 2001");
  const Outcome every = run_as(kOperator, in_group, "show-run --all --quiet");
  const Outcome nobody_there = run_as(kOperator, in_group, "show-run --sap 2999");
  const Outcome outsider = run_as(kOutsider, "--clear-groups", "show-run --sap 2001");
  const Outcome outsider_all = run_as(kOutsider, "--clear-groups", "show-run --all --quiet");
  unsetenv("ACFG_OPERATORS_GROUP");
  EXPECT_EQ(member.exit, 0) << member.err;
  EXPECT_EQ(member.out, tree_text);
  EXPECT_EQ(every.exit, 0) << every.err;
  EXPECT_EQ(every.out, tree_text);
  msg_location roots;
  ASSERT_EQ(msg_location_get(&roots), 0);
  EXPECT_EQ(nobody_there.exit, 3);
  EXPECT_EQ(nobody_there.err, std::string("acfgctl: no service listens at SAP 2999 in transport ") +
                                  "domain \"" + roots.domain + "\" (/tmp/acfg-64996/" +
                                  roots.domain + "), nor among root's (" + roots.dir + ")\n");
  const std::string refusal = std::string("acfgctl: uid 65534 (nobody) may not ask the ") +
                              "services of root in domain " + roots.domain + " (" + roots.dir +
                              "): only members of group " + group_name + " may\n";
  EXPECT_EQ(outsider.exit, 7);
  EXPECT_EQ(outsider.err, refusal);
  // Asking every service, the outsider is told once, not once for each service.
  EXPECT_EQ(outsider_all.err, refusal + "acfgctl: none of the services answered\n");
}

// A domain that cannot be one is refused by name, never replaced by the default domain,
// whose services are not the ones the operator meant.
TEST_F(Acfgctl, AnInvalidDomainIsNamedNotReplaced) {
  const std::string own = getenv("ACFG_MSG_DOMAIN");
  setenv("ACFG_MSG_DOMAIN", "lab/1", 1);
  Outcome r = run("show-run --sap 2001");
  setenv("ACFG_MSG_DOMAIN", own.c_str(), 1);
  EXPECT_EQ(r.exit, 7);
  EXPECT_EQ(r.err,
            "acfgctl: cannot open a transport handle: ACFG_MSG_DOMAIN \"lab/1\" is not a "
            "transport domain: a domain is 1 to 64 bytes without a \"/\", and neither \".\" "
            "nor \"..\"\n");
  EXPECT_EQ(r.out, "");
}

// Usage errors as an operator reads them, whole: those the command-line parser finds are
// said in acfgctl's words, as those acfgctl finds itself.
TEST_F(Acfgctl, UsageMessagesSayWhatIsWrongAndWhereHelpIs) {
  struct Case {
    const char *args, *err;
  };
  const Case cases[] = {
      {"show-run",
       "acfgctl: show-run needs --sap, --all or --feature\n"
       "Try 'acfgctl show-run --help' for more information.\n"},
      {"capture --sap 2001",
       "acfgctl: --output is required\n"
       "Try 'acfgctl capture --help' for more information.\n"},
      {"show-run --sap 2001 --bogus",
       "acfgctl: unknown option --bogus\n"
       "Try 'acfgctl show-run --help' for more information.\n"},
      {"services extra",
       "acfgctl: unexpected argument \"extra\"\n"
       "Try 'acfgctl services --help' for more information.\n"},
      {"diff a b c",
       "acfgctl: files: at most 2, not 3\n"
       "Try 'acfgctl diff --help' for more information.\n"},
      {"show-run --sap 2001 --timeout 0",
       "acfgctl: --timeout: 0 is out of range 1-3600000\n"
       "Try 'acfgctl show-run --help' for more information.\n"},
      {"show-run --sap 2001 --timeout soon",
       "acfgctl: --timeout: \"soon\" is not a number\n"
       "Try 'acfgctl show-run --help' for more information.\n"},
      {"show-run --sap 2001 --display-type x",
       "acfgctl: --display-type: \"x\" is not a number\n"
       "Try 'acfgctl show-run --help' for more information.\n"},
      {"show-run --sap 2001 --type 3",
       "acfgctl: --type: \"3\" is none of 1,2\n"
       "Try 'acfgctl show-run --help' for more information.\n"},
      {"show-run --sap",
       "acfgctl: --sap needs a value\n"
       "Try 'acfgctl show-run --help' for more information.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run(c.args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(Acfgctl, AMissingOrUnknownCommandIsNamedWithTheCommandsThereAre) {
  const std::string commands = "show-run, capture, decode";  // the first ones; more may follow
  const std::string hint = "\nTry 'acfgctl --help' for more information.\n";
  Outcome none = run("");
  EXPECT_EQ(none.exit, 2);
  EXPECT_TRUE(none.err.starts_with("acfgctl: a command is required: " + commands)) << none.err;
  EXPECT_TRUE(none.err.ends_with(hint)) << none.err;

  Outcome unknown = run("frobnicate --sap 1");
  EXPECT_EQ(unknown.exit, 2);
  EXPECT_TRUE(unknown.err.starts_with("acfgctl: unknown command \"frobnicate\"; the commands are " +
                                      commands))
      << unknown.err;
  EXPECT_TRUE(unknown.err.ends_with(hint)) << unknown.err;
  EXPECT_EQ(unknown.err.find("completion"), std::string::npos) << "a hidden command is listed";
}

TEST_F(Acfgctl, DecodeOfTheOtherFormHintsAtBody) {
  Service service(2001, "tree");
  const std::string stream = file("stream").string(), body = file("body").string();
  ASSERT_EQ(run("capture --sap 2001 -o " + stream).exit, 0);
  ASSERT_EQ(run("capture --sap 2001 --body -o " + body).exit, 0);

  // The text between the offset and the hint is left open, so the wording of the decoding error
  // may change without breaking the test.
  Outcome as_stream = run("decode " + body);
  EXPECT_EQ(as_stream.exit, 5);
  EXPECT_TRUE(as_stream.err.starts_with("acfgctl: " + body + ": byte 36: ")) << as_stream.err;
  EXPECT_TRUE(as_stream.err.ends_with("; it reads as a bare body: try --body\n")) << as_stream.err;

  Outcome as_body = run("decode --body " + stream);
  EXPECT_EQ(as_body.exit, 5);
  EXPECT_TRUE(as_body.err.ends_with("; it reads as a chunk stream: try without --body\n"))
      << as_body.err;
}

TEST_F(Acfgctl, CaptureReportsWhatItWrote) {
  Service service(2001, "big");
  const std::string stream = file("stream").string(), body = file("body").string();
  Outcome r = run("capture --sap 2001 -o " + stream);
  ASSERT_EQ(r.exit, 0) << r.err;
  const auto stream_size = fs::file_size(stream);
  // Rounds up, since the last chunk may be shorter: 51216 bytes give 1 chunk, 51217 give 2.
  const auto chunks = (stream_size + 51216 - 1) / 51216;
  // With a single chunk the sums below would not show that the count and the per-chunk difference
  // grow with the answer.
  ASSERT_GT(chunks, 1u);
  EXPECT_EQ(r.out, "wrote " + std::to_string(stream_size) + " bytes to " + stream + ": " +
                       std::to_string(chunks) + " chunks from service 2001\n");
  EXPECT_EQ(r.err, "");

  Outcome b = run("capture --sap 2001 --body -o " + body);
  ASSERT_EQ(b.exit, 0) << b.err;
  // The body is smaller than the stream by 16 bytes for each chunk, so 3 chunks would make it 48
  // bytes shorter. This relies on the service giving the same answer to both captures.
  EXPECT_EQ(fs::file_size(body), stream_size - 16 * chunks);
  EXPECT_EQ(b.out, "wrote " + std::to_string(fs::file_size(body)) + " bytes to " + body +
                       ": the body of " + std::to_string(chunks) + " chunks from service 2001\n");
}

// The output is checked first: the service is never asked (a silent one would hold the
// command until its timeout), and a failed capture leaves no file behind, nor changes one.
TEST_F(Acfgctl, CaptureChecksItsOutputBeforeAskingTheService) {
  Service silent(2002, "silent");
  // The long timeout makes a wrong order visible: asking the silent service first would hold the
  // command for a minute and end in the timeout's exit code 4, not 6.
  Outcome unwritable = run("capture --sap 2002 --timeout 60000 -o /nonexistent/dir/capture");
  EXPECT_EQ(unwritable.exit, 6);
  EXPECT_EQ(unwritable.err, "acfgctl: /nonexistent/dir/capture: No such file or directory\n");

  Outcome timeout = run("capture --sap 2002 --timeout 100 -o " + file("new").string());
  EXPECT_EQ(timeout.exit, 4);
  EXPECT_FALSE(fs::exists(file("new")));

  // The temporary stream is closed by the end of the statement, so the old content is on disk
  // before the capture starts.
  std::ofstream(file("kept")) << "earlier capture";
  EXPECT_EQ(run("capture --sap 2002 --timeout 100 -o " + file("kept").string()).exit, 4);
  EXPECT_EQ(slurp(file("kept")), "earlier capture");
}

// "-" is standard output for capture and standard input for decode and diff; a capture
// replaces a file whole, through a symbolic link and with the file's permissions, and
// writes a device such as /dev/null directly.
TEST_F(Acfgctl, CaptureGoesWhereTheOperatorSays) {
  Service service(2001, "tree");
  Outcome piped = run("capture --sap 2001 -o -");
  ASSERT_EQ(piped.exit, 0) << piped.err;
  EXPECT_EQ(piped.err, "acfgctl: wrote " + std::to_string(piped.out.size()) +
                           " bytes to standard output: 1 chunk from service 2001\n");
  std::ofstream(file("piped"), std::ios::binary) << piped.out;
  Outcome decoded = run("decode --quiet - < " + file("piped").string());
  EXPECT_EQ(decoded.exit, 0) << decoded.err;
  EXPECT_EQ(decoded.out, tree_text);
  Outcome same = run("diff - " + file("piped").string() + " < " + file("piped").string());
  EXPECT_EQ(same.exit, 0) << same.err;
  EXPECT_EQ(run("diff - - < " + file("piped").string()).exit, 2);

  std::ofstream(file("target")) << "earlier capture";
  fs::permissions(file("target"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(file("target"), file("link"));
  ASSERT_EQ(run("capture --sap 2001 -o " + file("link").string()).exit, 0);
  EXPECT_TRUE(fs::is_symlink(file("link")));
  EXPECT_EQ(slurp(file("target")), piped.out);
  EXPECT_EQ(fs::status(file("target")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  Outcome device = run("capture --sap 2001 -o /dev/null");
  EXPECT_EQ(device.exit, 0) << device.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace

namespace {

// The literal is split before "1m" because a hex escape takes every hex digit that follows, and
// the 1 would become part of \x9b. The bytes mix control characters, a valid two-byte character
// (\xc3\xa9), a control character encoded in two bytes (\xc2\x9b) and a byte that is never valid
// UTF-8 (\xff).
const std::string controls_as_sent =
    "hostname \x1b]0;owned\x07sw1\n"
    "banner \x1b[2J\rcaf\xc3\xa9\t\x7f\xc2\x9b"
    "1m\xff\n";

TEST_F(OnTerminal, ControlBytesShowEscapedOnATerminalAndRawElsewhere) {
  Service service(2001, "controls");
  Outcome shown = run_on_terminal("show-run --sap 2001 --quiet");
  EXPECT_EQ(shown.exit, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "hostname \\x1b]0;owned\\x07sw1\n"
            "banner \\x1b[2J\\x0dcaf\xc3\xa9\t\\x7f\\xc2\\x9b1m\\xff\n");

  Outcome raw = run_on_terminal("show-run --sap 2001 --quiet --raw");
  EXPECT_EQ(raw.out, controls_as_sent);

  Outcome redirected = run("show-run --sap 2001 --quiet");
  EXPECT_EQ(redirected.exit, 0) << redirected.err;
  EXPECT_EQ(redirected.out, controls_as_sent);

  // A capture decoded to a file gives the same bytes again.
  ASSERT_EQ(run("capture --sap 2001 -o " + file("capture").string()).exit, 0);
  EXPECT_EQ(run("decode --quiet " + file("capture").string()).out, controls_as_sent);

  // JSON, which carries only UTF-8, has the bytes beside the text.
  const nlohmann::json element =
      nlohmann::json::parse(run("show-run --sap 2001 --json").out)["elements"][0];
  std::string bytes;
  const std::string hex = element["text_hex"];
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  EXPECT_EQ(bytes, controls_as_sent);
}

TEST_F(OnTerminal, OutputLongerThanTheScreenGoesThroughThePager) {
  Service big(2001, "big");
  const std::string less = fake_less_path();

  Outcome by_default = run_on_terminal("show-run --sap 2001", "env -u PAGER " + less);
  EXPECT_EQ(by_default.exit, 0) << by_default.err;
  EXPECT_EQ(by_default.out, "less -FRX\n4000\n");

  // The value holds two commands, so it passes only if a shell interprets PAGER.
  Outcome chosen = run_on_terminal("show-run --sap 2001", "PAGER='echo chosen; wc -l'");
  EXPECT_EQ(chosen.out, "chosen\n4000\n");

  // Quitting the pager early is the operator's choice, not a failure.
  Outcome quit = run_on_terminal("show-run --sap 2001", "PAGER='head -n 1'");
  EXPECT_EQ(quit.exit, 0) << quit.err;
  EXPECT_EQ(quit.out, "ip route 10.0.0.0/24 192.0.2.1 name static-route-0\n");
}

TEST_F(OnTerminal, ThePagerIsLeftOutWhereItDoesNotBelong) {
  Service big(2001, "big"), small(2002, "tree");
  const std::string pager = "PAGER='echo paged'";
  // Tells paged from direct output: the pager here prints the single line "paged" and drops its
  // input, so 4000 lines mean that it was not used.
  auto lines = [](const std::string &text) { return std::count(text.begin(), text.end(), '\n'); };

  EXPECT_EQ(lines(run_on_terminal("show-run --sap 2001 --no-pager", pager).out), 4000);
  EXPECT_EQ(lines(run_on_terminal("show-run --sap 2001 --raw", pager).out), 4000);
  // The tree configuration has 10 lines and fits the 24 rows of the terminal, so no option is
  // needed to keep the pager out.
  EXPECT_EQ(run_on_terminal("show-run --sap 2002 --quiet", pager).out.find("paged"),
            std::string::npos);
  // run() takes no environment, so the variable is set in the test process, where the command
  // inherits it, and removed afterwards to keep it from later tests.
  setenv("PAGER", "echo paged", 1);  // redirected output is never paged
  EXPECT_EQ(lines(run("show-run --sap 2001").out), 4000);
  unsetenv("PAGER");

  // A pager that cannot be started costs no output: all lines still arrive, the exit code stays 0
  // and only a note goes to standard error.
  Outcome missing = run_on_terminal("show-run --sap 2001", "PAGER=/nonexistent/pager");
  EXPECT_EQ(missing.exit, 0);
  EXPECT_EQ(lines(missing.out), 4000);
  EXPECT_NE(missing.err.find("acfgctl: note: the pager \"/nonexistent/pager\" could not be run; "
                             "printing directly\n"),
            std::string::npos)
      << missing.err;
}

}  // namespace

namespace {

// diff is in colour on a terminal and nowhere else, unless the operator says otherwise;
// what came from services stays escaped between the colours.
TEST_F(OnTerminal, DiffIsInColourOnATerminal) {
  Service before_change(2001, "tree"), after_change(2002, "controls");
  const std::string before = file("before").string(), after = file("after").string();
  ASSERT_EQ(run("capture --sap 2001 -o " + before).exit, 0);
  ASSERT_EQ(run("capture --sap 2002 -o " + after).exit, 0);
  const std::string args = "diff " + before + " " + after + " --no-pager";
  const std::string removed = "\x1b[31m-feature vlans\x1b[m\n";
  const std::string added = "\x1b[32m+hostname \\x1b]0;owned\\x07sw1\x1b[m\n";

  Outcome shown = run_on_terminal(args);
  EXPECT_EQ(shown.exit, 1) << shown.err;
  EXPECT_TRUE(shown.out.starts_with("\x1b[1m--- " + before + "\x1b[m\n")) << shown.out;
  EXPECT_NE(shown.out.find(removed), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find(added), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("\x1b]"), std::string::npos) << "a service's control got through";

  for (const std::string &plain : {run_on_terminal(args + " --color=never").out,
                                   run_on_terminal(args, "NO_COLOR=1").out, run(args).out}) {
    for (const char *colour : {"\x1b[1m", "\x1b[31m", "\x1b[32m", "\x1b[36m", "\x1b[m"})
      EXPECT_EQ(plain.find(colour), std::string::npos) << plain;
    EXPECT_NE(plain.find("\n-feature vlans\n"), std::string::npos) << plain;
  }
  EXPECT_NE(run(args + " --color always").out.find(removed), std::string::npos);
}

// A narrow terminal keeps one row of progress, naming the service still awaited; the row
// is wiped before the summary, and when the operator interrupts acfgctl with ^C.
TEST_F(OnTerminal, TheProgressLineKeepsToOneRowAndIsWipedOnInterrupt) {
  Service answers(2001, "tree"), stuck(2002, "silent");
  Outcome r = run_on_terminal("show-run --sap 2001,2002 --timeout 1500", "", {40, true, ""});
  EXPECT_EQ(r.exit, 10);
  std::vector<std::string> lines = progress_lines(r.out);
  ASSERT_FALSE(lines.empty()) << r.out;
  for (const std::string &line : lines) {
    EXPECT_LT(line.size(), 40u) << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "acfgctl: 1/2 done; awaiting 2002"), lines.end())
      << r.out;
  const std::size_t wiped = r.out.rfind("\033[K\r\033[K");
  EXPECT_NE(wiped, std::string::npos) << r.out;
  EXPECT_LT(wiped, r.out.find("acfgctl: gave up waiting for service 2002")) << r.out;

  Outcome interrupted =
      run_on_terminal("show-run --sap 2001,2002 --timeout 60000", "", {40, true, "awaiting 2002"});
  EXPECT_EQ(interrupted.exit, 128 + SIGINT);
  EXPECT_TRUE(interrupted.out.ends_with("\033[K\r\033[K")) << interrupted.out;
}

// ^C in the middle of a capture leaves the file as it was, and nothing beside it.
TEST_F(OnTerminal, AnInterruptedCaptureLeavesTheFileAsItWasAndNothingBeside) {
  Service answers(2001, "tree"), stuck(2002, "silent");
  std::ofstream(file("before.bin")) << "as it was";
  Outcome r =
      run_on_terminal("capture --sap 2001,2002 --timeout 60000 -o " + file("before.bin").string(),
                      "", {80, true, "awaiting 2002"});
  EXPECT_EQ(r.exit, 128 + SIGINT) << r.out;
  EXPECT_EQ(slurp(file("before.bin")), "as it was");
  std::vector<std::string> beside;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir_))
    beside.push_back(entry.path().filename());
  EXPECT_EQ(beside, std::vector<std::string>{"before.bin"});
}

// The words that bash offers for the last word of line (empty after a final blank), with
// the completion script installed for acfgctl loaded as bash-completion does.
class Completion : public Acfgctl {
 protected:
  std::set<std::string> complete(const std::string &line) {
    std::string words;
    int count = 0;
    for (size_t at = 0; at <= line.size(); ++count) {
      size_t blank = std::min(line.find(' ', at), line.size());
      words += "'" + line.substr(at, blank - at) + "' ";
      at = blank + 1;
    }
    std::ofstream(file("complete.sh"))
        << "PATH='" << fs::path(installed_acfgctl).parent_path().string() << "':$PATH\n"
        << "source '" << installed_completion << "'\n"
        << "COMP_WORDS=(" << words << "); COMP_CWORD=" << count - 1 << "\n"
        << "_acfgctl; printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::string command =
        "bash --norc " + file("complete.sh").string() + " >" + file("words").string();
    EXPECT_EQ(std::system(command.c_str()), 0) << line;
    std::set<std::string> offered;
    std::ifstream in(file("words"));
    for (std::string word; std::getline(in, word);)
      if (!word.empty()) offered.insert(word);
    return offered;
  }

  // The options that a command's --help lists.
  std::set<std::string> options_in_help(const std::string &command) {
    std::set<std::string> options;
    // Held in a named string because the regex iterators and their matches point into it;
    // iterating over a temporary would leave them dangling.
    const std::string help = run(command + " --help").out;
    // Matches only options that open a line after two spaces, not those mentioned within a
    // description. For "  -o,--output" the first group is "-o,", cut to "-o" below, and the second
    // is "--output".
    const std::regex option_line(R"(\n  (-\w,)?(--[a-z-]+))");
    for (std::sregex_iterator it(help.begin(), help.end(), option_line), end; it != end; ++it) {
      if ((*it)[1].matched) options.insert((*it)[1].str().substr(0, 2));
      options.insert((*it)[2].str());
    }
    return options;
  }
};

TEST_F(Completion, OffersTheCommandsAndTheOptionsOfEachAsTheHelpListsThem) {
  const std::set<std::string> top = complete("acfgctl ");
  for (const char *word : {"show-run", "capture", "decode", "--help", "--version"})
    EXPECT_EQ(top.count(word), 1u) << word;
  EXPECT_EQ(top.count("completion"), 0u) << "the hidden command is offered";
  // The commands come from the completion itself, so one added later is checked against its help
  // without a change here.
  for (const std::string &command : top) {
    if (command.starts_with("-")) continue;
    SCOPED_TRACE(command);
    const std::set<std::string> in_help = options_in_help(command);
    // Guards the comparison that follows: if the pattern stopped matching the help, two empty sets
    // could otherwise agree.
    EXPECT_EQ(in_help.count("--help"), 1u);
    EXPECT_EQ(complete("acfgctl " + command + " -"), in_help);
  }
}

// Values as the option table says: the SAPs bound now, item by item of a list; the
// features of the show tables; the configuration types; file names, blanks and all.
TEST_F(Completion, CompletesWordsValuesAndFiles) {
  Service first(2001, "tree"), second(2002, "tree");
  std::ofstream(file("capture.bin")) << "";
  std::ofstream(file("cap ture.bin")) << "";
  const std::string dir = dir_.string();
  struct Case {
    std::string line;
    std::set<std::string> offered;
  };
  const Case cases[] = {
      {"acfgctl sh", {"show-run"}},
      {"acfgctl show-run --vl", {"--vlan"}},
      {"acfgctl show-run --sap 2001 --js", {"--json"}},
      {"acfgctl show-run --sap ", {"2001", "2002"}},
      {"acfgctl show-run --sap 2001,", {"2001,2002"}},
      {"acfgctl diff " + dir + "/before --exclude-sap 2", {"2001", "2002"}},
      {"acfgctl show-run --feature 1",
       {"1", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19"}},
      {"acfgctl capture --type ", {"1", "2"}},
      {"acfgctl show-run --vlan 1", {}},  // a value with nothing to offer
      {"acfgctl capture --no", {}},       // capture prints nothing to page
      {"acfgctl capture -o " + dir + "/cap", {dir + "/capture.bin", dir + "/cap ture.bin"}},
      {"acfgctl capture --output " + dir + "/capt", {dir + "/capture.bin"}},
      {"acfgctl decode " + dir + "/cap", {dir + "/capture.bin", dir + "/cap ture.bin"}},
      {"acfgctl decode --body --no", {"--no-pager"}},
      {"acfgctl diff " + dir + "/cap", {dir + "/capture.bin", dir + "/cap ture.bin"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(complete(c.line), c.offered);
  }
}

}  // namespace
