// The whole switch through acfgctl: several test service processes over the real
// transport asked together, printed as one configuration, listed, with some of them
// absent, slow or failing; compared before and after a change, and cut to sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/acfgctl_fixture.h"

namespace {

// The switch of the tree and lacp services as one configuration: each interface once,
// with the lines of both services in dependency order, whatever order they are asked in;
// the interfaces all in one place, after the lacp service's own line, since it opens some.
const std::string switch_text =
    "feature vlans\n"
    "vlan 2\n"
    "vlan 10\n"
    "  name ten\n"
    "! interfaces\n"
    "feature lacp\n"
    "interface Ethernet1/2\n"
    "  shutdown\n"
    "  channel-group 5\n"
    "interface Ethernet1/3\n"
    "  channel-group 5\n"
    "interface Ethernet1/10\n"
    "  description uplink\n"
    "  switchport\n"
    "interface port-channel5\n"
    "  lacp rate fast\n";

class Switch : public Acfgctl {
 protected:
  // The size of a service's answer, as its capture holds it.
  uint64_t answer_bytes(uint32_t sap) {
    std::string path = file("capture").string();
    EXPECT_EQ(run("capture --sap " + std::to_string(sap) + " -o " + path).exit, 0);
    return fs::file_size(path);
  }
};

TEST_F(Switch, SeveralServicesPrintAsOneConfiguration) {
  Service ports(2001, "tree", 5), channels(2003, "lacp", 7);
  Outcome r = run("show-run --sap 2003,2001");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, switch_text);
  std::string bytes = std::to_string(answer_bytes(2001) + answer_bytes(2003));
  EXPECT_EQ(r.err,
            "acfgctl: note: element 5:2 of service 2001 depends on 9:40, which is not in the "
            "configuration\n"
            "acfgctl: 2 services asked: 2 answered, 0 absent, 0 timed out, 0 failed; " +
                bytes + " bytes received\n");
}

TEST_F(Acfgctl, FeatureAsksItsServicesAndNotesThoseNotRunning) {
  // Feature 4 of the show tables is served by SAPs 26 and 70; feature 9 adds others.
  Service first(26, "tree", 5), second(70, "lacp", 7);
  Outcome r = run("show-run --feature 4 --quiet");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, switch_text);
  EXPECT_EQ(r.err, "");

  Outcome all = run("show-run --all --quiet --json");
  EXPECT_EQ(all.exit, 0) << all.err;
  EXPECT_NE(all.out.find("\"sap\": 70"), std::string::npos);
  Outcome noted = run("show-run --feature 9");
  EXPECT_EQ(noted.exit, 9);
  EXPECT_EQ(noted.err,
            "acfgctl: note: not running" + where_looked() +
                ": 175 76 167 1252 377\n"
                "acfgctl: 5 services asked: 0 answered, 5 absent, 0 timed out, 0 failed; 0 bytes "
                "received\n"
                "acfgctl: none of the services answered\n");
}

// Services answer together: the whole takes about as long as the slowest service, here
// one that never answers and so lasts its timeout, not the sum of them all.
TEST_F(Acfgctl, AllAsksTheServicesTogether) {
  const unsigned delay_ms = 800, timeout_ms = 1200;
  Service ports(167, "tree", 5, delay_ms), channels(175, "lacp", 7, delay_ms), stuck(76, "silent");
  auto start = std::chrono::steady_clock::now();
  Outcome r = run("show-run --all --quiet --timeout " + std::to_string(timeout_ms));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exit, 10) << r.err;  // some failed; what the others sent is printed
  EXPECT_EQ(r.out, switch_text);
  EXPECT_EQ(r.err,
            "acfgctl: gave up waiting for service 76 after 1200 ms (--timeout): 0 bytes of its "
            "answer had come\n");
  EXPECT_LT(took, std::chrono::milliseconds(2 * delay_ms + timeout_ms));
}

struct Several {
  const char *name;
  const char *args;
  int exit;
  std::string out;
  std::string err;  // {where} stands for where acfgctl looked for the services
};

void PrintTo(const Several &c, std::ostream *os) {
  *os << c.name;
}

class SeveralNamed : public Acfgctl, public testing::WithParamInterface<Several> {};

// Services the operator names are expected to run: each that does not is a failure.
TEST_P(SeveralNamed, ReportEachFailureAndExitByTheWhole) {
  Service ports(2001, "tree", 5), stuck(2002, "silent"), bad(2003, "malformed");
  Outcome r = run(GetParam().args);
  EXPECT_EQ(r.exit, GetParam().exit) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
  std::string err = GetParam().err;
  for (std::size_t at; (at = err.find("{where}")) != std::string::npos;)
    err.replace(at, 7, where_looked());
  EXPECT_EQ(r.err, err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeveralNamed,
    testing::Values(
        Several{"SomeFail", "show-run --sap 2001,2004,2002,2003 --timeout 300 --quiet", 10,
                tree_text,
                "acfgctl: no service listens at SAP 2004{where}\n"
                "acfgctl: gave up waiting for service 2002 after 300 ms (--timeout): 0 bytes of "
                "its answer had come\n"
                "acfgctl: service 2003: byte 24 (body byte 8): response: malformed record in "
                "the body\n"},
        Several{"NoneAnswers", "show-run --sap 2004,2005 --jobs 1", 9, "",
                "acfgctl: no service listens at SAP 2004{where}\n"
                "acfgctl: no service listens at SAP 2005{where}\n"
                "acfgctl: 2 services asked: 0 answered, 2 absent, 0 timed out, 0 failed; 0 "
                "bytes received\n"
                "acfgctl: none of the services answered\n"},
        Several{"AskedOnceEach", "show-run --sap 2001,2001 --quiet", 0, tree_text, ""}),
    [](const testing::TestParamInfo<Several> &param) { return std::string(param.param.name); });

// services lists the show tables' services and those bound on other SAPs of the domain,
// and exits as show-run would: 0 only when every service that counts answers.
TEST_F(Switch, ServicesListsWhatRunsAndWhetherItAnswers) {
  Service ports(26, "tree", 5), stuck(296, "silent"), unlisted(7000, "tree", 9),
      bad(7001, "malformed");
  const std::string malformed_reason =
      "service 7001: byte 24 (body byte 8): response: malformed record in the body";
  Outcome r = run("services --timeout 300");
  EXPECT_EQ(r.exit, 10) << r.err;
  EXPECT_TRUE(
      r.out.starts_with("SAP    FEATURES             STATE        BYTES\n"
                        "357    1                    not running  0\n"))
      << r.out;
  EXPECT_NE(r.out.find("\n26     4                    answers      " +
                       std::to_string(answer_bytes(26)) + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n296    6,8,10,11,12,15,16   times out    0\n"), std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("\n7000   -                    answers      " +
                              std::to_string(answer_bytes(7000)) +
                              "\n"
                              "7001   -                    fails        36\n"))
      << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 34);  // heading, 31 listed, 2 bound
  EXPECT_EQ(r.err,
            "acfgctl: gave up waiting for service 296 after 300 ms (--timeout): 0 bytes of its "
            "answer had come\n"
            "acfgctl: " +
                malformed_reason + "\n");

  // Services named are expected to answer, as systemctl is-active expects units to run.
  Outcome one = run("services --sap 7000");
  EXPECT_EQ(one.exit, 0) << one.err;
  EXPECT_EQ(one.out,
            "SAP    FEATURES             STATE        BYTES\n"
            "7000   -                    answers      " +
                std::to_string(answer_bytes(7000)) + "\n");
  EXPECT_EQ(run("services --sap 2099").exit, 3);
  EXPECT_EQ(run("services --sap 296 --timeout 300").exit, 4);

  Outcome json = run("services --sap 26,2099,296,7001 --timeout 300 --json");
  EXPECT_EQ(json.exit, 10);
  const nlohmann::json expected = {{"services",
                                    {{{"sap", 26},
                                      {"features", {4}},
                                      {"state", "answered"},
                                      {"status", 0},
                                      {"bytes", answer_bytes(26)}},
                                     {{"sap", 2099},
                                      {"features", nlohmann::json::array()},
                                      {"state", "absent"},
                                      {"reason", "no service listens at SAP 2099" + where_looked()},
                                      {"bytes", 0}},
                                     {{"sap", 296},
                                      {"features", {6, 8, 10, 11, 12, 15, 16}},
                                      {"state", "timed_out"},
                                      {"reason",
                                       "gave up waiting for service 296 after 300 ms (--timeout): "
                                       "0 bytes of its answer had come"},
                                      {"bytes", 0}},
                                     {{"sap", 7001},
                                      {"features", nlohmann::json::array()},
                                      {"state", "failed"},
                                      {"reason", malformed_reason},
                                      {"bytes", 36}}}}};
  EXPECT_EQ(nlohmann::json::parse(json.out), expected) << json.out;
}

// --all asks the services bound on SAPs that no table names, beside the tables' own; a
// bound service that does not answer is missing, one of the tables that is not running is
// not. --exclude-sap leaves a service out of the asking.
TEST_F(Acfgctl, AllFindsServicesWhereTheyLive) {
  Service unlisted(7000, "tree", 5);
  Outcome found = run("show-run --all --quiet");
  EXPECT_EQ(found.exit, 0) << found.err;
  EXPECT_EQ(found.out, tree_text);

  Outcome excluded = run("show-run --all --quiet --exclude-sap 7000");
  EXPECT_EQ(excluded.exit, 9) << excluded.err;
  EXPECT_EQ(excluded.out, "");
  EXPECT_EQ(run("show-run --sap 7000 --exclude-sap 7000").exit, 2);

  Service stuck(7001, "silent");
  Outcome hung = run("show-run --all --quiet --timeout 300");
  EXPECT_EQ(hung.exit, 10);
  EXPECT_EQ(hung.out, tree_text);
  EXPECT_EQ(hung.err,
            "acfgctl: gave up waiting for service 7001 after 300 ms (--timeout): 0 bytes of its "
            "answer had come\n");
}

// Before and after an operator's change, as two captures and as a capture and the live
// service: the sections only on one side, and the changed ones as hunks under their heading.
TEST_F(Acfgctl, DiffComparesSectionBySection) {
  Service before_change(2001, "tree"), after_change(2002, "changed");
  const std::string before = file("before").string(), after = file("after").string();
  ASSERT_EQ(run("capture --sap 2001 -o " + before).exit, 0);
  ASSERT_EQ(run("capture --sap 2002 -o " + after).exit, 0);
  const std::string changes =
      "@@ -1,10 +1,11 @@ vlan 2 (services 2001 2002)\n"
      " feature vlans\n"
      "-vlan 2\n"
      " vlan 10\n"
      "   name ten\n"
      "+vlan 30\n"
      " ! interfaces\n"
      " interface Ethernet1/2\n"
      "-  shutdown\n"
      "+  no shutdown\n"
      "+  mtu 9216\n"
      " interface Ethernet1/10\n"
      "   description uplink\n"
      "   switchport\n";

  Outcome differ = run("diff " + before + " " + after);
  EXPECT_EQ(differ.exit, 1) << differ.err;
  EXPECT_EQ(differ.out, "--- " + before + "\n+++ " + after + "\n" + changes);

  Outcome live = run("diff " + before + " --sap 2002");
  EXPECT_EQ(live.exit, 1) << live.err;
  EXPECT_EQ(live.out, "--- " + before + "\n+++ live --sap 2002\n" + changes);

  Outcome same = run("diff " + before + " --sap 2001");
  EXPECT_EQ(same.exit, 0) << same.err;
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(same.err, "");
}

TEST_F(Acfgctl, DiffFailuresNeverExitWithOne) {
  Service service(2001, "tree");
  const std::string before = file("before").string();
  ASSERT_EQ(run("capture --sap 2001 -o " + before).exit, 0);
  Outcome one = run("diff " + before);
  EXPECT_EQ(one.exit, 2);
  EXPECT_EQ(one.err,
            "acfgctl: diff needs two configurations: two capture files, or one and --sap, --all "
            "or --feature\n");
  EXPECT_EQ(run("diff " + before + " " + file("none").string()).exit, 6);
  EXPECT_EQ(run("diff " + before + " --sap 2009").exit, 3);
  Outcome partial = run("diff " + before + " --sap 2001,2009 --quiet");
  EXPECT_EQ(partial.exit, 10);
  EXPECT_TRUE(
      partial.err.ends_with("acfgctl: the live configuration is not whole; nothing compared\n"))
      << partial.err;
  EXPECT_EQ(partial.out, "");
}

// An unexpected failure of acfgctl itself, here memory that runs out while it reads a
// capture, is 11 for diff, since 1 says that the configurations differ.
TEST_F(Acfgctl, DiffThatFailsUnexpectedlyExitsWithEleven) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' allocator cannot be preloaded over";
#endif
  Service big(2001, "big");
  const std::string capture = file("capture").string();
  ASSERT_EQ(run("capture --sap 2001 -o " + capture).exit, 0);
  ASSERT_GT(fs::file_size(capture), 200000u);
  setenv("ALLOC_LIMIT", "150000", 1);
  setenv("LD_PRELOAD", ALLOC_LIMIT, 1);
  Outcome trouble = run("diff " + capture + " " + capture);
  unsetenv("LD_PRELOAD");
  unsetenv("ALLOC_LIMIT");
  EXPECT_EQ(trouble.exit, 11);
  EXPECT_EQ(trouble.err, "acfgctl: out of memory\n");
  EXPECT_EQ(trouble.out, "");
}

struct FilterCase {
  const char *name;
  const char *args;  // {before} and {after} stand for the captures
  int exit;
  std::string out;
  std::string err = "";  // bad arguments: how the message starts
};

void PrintTo(const FilterCase &c, std::ostream *os) {
  *os << c.name;
}

class Filters : public Acfgctl, public testing::WithParamInterface<FilterCase> {};

// The filters an operator pipes show-running-config through, on show-run, decode and diff.
TEST_P(Filters, CutTheTextAsTheShellDoes) {
  Service before_change(2001, "tree"), after_change(2002, "changed");
  const std::string before = file("before").string(), after = file("after").string();
  ASSERT_EQ(run("capture --sap 2001 -o " + before).exit, 0);
  ASSERT_EQ(run("capture --sap 2002 -o " + after).exit, 0);
  auto with_paths = [&](std::string text) {
    for (auto [name, path] : {std::pair{"{before}", before}, std::pair{"{after}", after}})
      for (std::size_t at; (at = text.find(name)) != std::string::npos;)
        text.replace(at, std::strlen(name), path);
    return text;
  };
  Outcome r = run(with_paths(GetParam().args) + " --quiet");
  EXPECT_EQ(r.exit, GetParam().exit) << r.err;
  EXPECT_EQ(r.out, with_paths(GetParam().out));
  if (GetParam().exit == 2) {
    EXPECT_TRUE(r.err.starts_with(GetParam().err)) << r.err;
  } else {
    EXPECT_EQ(r.err, GetParam().err);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Filters,
    testing::Values(
        FilterCase{"Section", "show-run --sap 2001 --section '^interface Ethernet1/1'", 0,
                   "interface Ethernet1/10\n"
                   "  description uplink\n"
                   "  switchport\n"},
        FilterCase{"SectionOfElementLines", "show-run --sap 2001 --section 'feature|^!'", 0,
                   "feature vlans\n"
                   "! interfaces\n"},
        FilterCase{"SectionOfADecodedCapture", "decode {after} --section 'vlan [0-9]+$'", 0,
                   "vlan 10\n"
                   "  name ten\n"
                   "vlan 30\n"},
        FilterCase{"Include", "show-run --sap 2001 --include 'shut|switch'", 0,
                   "  shutdown\n"
                   "  switchport\n"},
        FilterCase{"IncludeTwiceMatchesBoth", "show-run --sap 2001 --include vlan --include 10", 0,
                   "vlan 10\n"},
        FilterCase{"Exclude", "decode {after} --exclude '^ ' --exclude vlan", 0,
                   "! interfaces\n"
                   "interface Ethernet1/2\n"
                   "interface Ethernet1/10\n"},
        FilterCase{"Begin", "show-run --sap 2001 --begin '^!'", 0,
                   "! interfaces\n"
                   "interface Ethernet1/2\n"
                   "  shutdown\n"
                   "interface Ethernet1/10\n"
                   "  description uplink\n"
                   "  switchport\n"},
        FilterCase{"SectionBeginIncludeTogether",
                   "show-run --sap 2001 --section Ethernet --begin 1/10 --include '^ '", 0,
                   "  description uplink\n"
                   "  switchport\n"},
        FilterCase{"NothingMatches", "decode {after} --section router --include x", 12, "",
                   "acfgctl: nothing matches --section 'router' --include 'x'\n"},
        FilterCase{"Diff", "diff {before} {after} --section 'vlan'", 1,
                   "--- {before}\n"
                   "+++ {after}\n"
                   "@@ -1,4 +1,4 @@ vlan 2 (services 2001 2002)\n"
                   " feature vlans\n"
                   "-vlan 2\n"
                   " vlan 10\n"
                   "   name ten\n"
                   "+vlan 30\n"},
        // The lines kept are compared in their sections.
        FilterCase{"DiffOfIncludedLines", "diff {before} {after} --include shut", 1,
                   "--- {before}\n"
                   "+++ {after}\n"
                   "@@ -1,2 +1,2 @@ interface Ethernet1/2 (services 2001 2002)\n"
                   " interface Ethernet1/2\n"
                   "-  shutdown\n"
                   "+  no shutdown\n"},
        FilterCase{"DiffOfUnchangedSections", "diff {before} --sap 2002 --section Ethernet1/10", 0,
                   ""},
        FilterCase{"DiffNothingMatches", "diff {before} {after} --exclude .", 12, "",
                   "acfgctl: nothing matches --exclude '.'\n"},
        FilterCase{"NotARegularExpression", "show-run --sap 2001 --section '('", 2, "",
                   "acfgctl: --section: \"(\" is not a regular expression ("},
        FilterCase{"IncludeNotARegularExpression", "decode {after} --include '['", 2, "",
                   "acfgctl: --include: \"[\" is not a regular expression ("}),
    [](const testing::TestParamInfo<FilterCase> &param) { return std::string(param.param.name); });

// Every service asked is in --json with what became of it, whether it answered or not.
TEST_F(Acfgctl, JsonListsEveryServiceAskedWithItsState) {
  Service ports(2001, "tree", 5), stuck(2002, "silent"), bad(2003, "malformed");
  Outcome r = run("show-run --sap 2001,2002,2003,2004 --timeout 300 --quiet --json");
  EXPECT_EQ(r.exit, 10) << r.err;
  const nlohmann::json expected = nlohmann::json::array(
      {{{"sap", 2001}, {"state", "answered"}, {"status", 0}},
       {{"sap", 2002},
        {"state", "timed_out"},
        {"reason",
         "gave up waiting for service 2002 after 300 ms (--timeout): 0 bytes of its answer had "
         "come"}},
       {{"sap", 2003},
        {"state", "failed"},
        {"reason", "service 2003: byte 24 (body byte 8): response: malformed record in the body"}},
       {{"sap", 2004},
        {"state", "absent"},
        {"reason", "no service listens at SAP 2004" + where_looked()}}});
  EXPECT_EQ(nlohmann::json::parse(r.out)["services"], expected);

  Outcome alone = run("show-run --sap 2004 --json");
  EXPECT_EQ(alone.exit, 3);
  EXPECT_EQ(nlohmann::json::parse(alone.out)["services"][0]["state"], "absent");
}

// What a replay would change shows: lines that swap places, and of the section that
// several services send under one heading, the lines of the service that stopped.
TEST_F(Acfgctl, DiffSeesOrderAndPairsRepeatedHeadingsByService) {
  const std::string before = file("before").string(), after = file("after").string();
  for (const auto &[mode, path] : {std::pair{"acl", before}, std::pair{"acl-swapped", after}}) {
    Service service(2001, mode);
    ASSERT_EQ(run("capture --sap 2001 -o " + path).exit, 0);
  }
  Outcome swapped = run("diff " + before + " " + after);
  EXPECT_EQ(swapped.exit, 1) << swapped.err;
  EXPECT_EQ(swapped.out, "--- " + before + "\n+++ " + after +
                             "\n"
                             "@@ -1,2 +1,2 @@ access-list 1 permit any (service 2001)\n"
                             "+access-list 1 permit any\n"
                             " access-list 1 deny 10.0.0.0/8\n"
                             "-access-list 1 permit any\n");

  Service first(2001, "vty", 10), second(2002, "vty", 20);
  ASSERT_EQ(run("capture --sap 2001,2002 --quiet -o " + before).exit, 0);
  Outcome one_stopped = run("diff " + before + " --sap 2002 --quiet");
  EXPECT_EQ(one_stopped.exit, 1) << one_stopped.err;
  EXPECT_EQ(one_stopped.out, "--- " + before +
                                 "\n+++ live --sap 2002\n"
                                 "@@ -1,3 +1,2 @@ line vty (service 2001)\n"
                                 " line vty\n"
                                 "-  session-limit 10\n"
                                 "   session-limit 20\n");
}

// The names of the temporary files that captures left in dir.
std::vector<std::string> leftovers(const fs::path &dir) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".acfgctl-") != std::string::npos)
      names.push_back(entry.path().filename().string());
  return names;
}

// A capture that misses a service replaces no file, unless --partial writes it with a
// record of every service asked; decode and diff then say that it is partial, and diff
// leaves the missing service out of both sides rather than show its sections as added.
TEST_F(Acfgctl, PartialCaptureIsExplicitEverywhere) {
  Service ports(2001, "tree", 5), channels(2003, "lacp", 7);
  const std::string path = file("switch").string(), whole = file("whole").string();
  const std::string asked = "capture --sap 2001,2002,2003 --timeout 300 --quiet -o ";
  const std::string timed_out =
      "gave up waiting for service 2002 after 300 ms (--timeout): 0 bytes of its answer had come";
  {
    Service stuck(2002, "silent");
    std::ofstream(path) << "earlier capture";
    Outcome kept = run(asked + path);
    EXPECT_EQ(kept.exit, 10);
    EXPECT_EQ(slurp(path), "earlier capture");
    EXPECT_EQ(kept.err, "acfgctl: " + timed_out + "\nacfgctl: " + path +
                            " not written: services are missing; --partial writes what answered, "
                            "with a record of what did not\n");
    EXPECT_EQ(leftovers(dir_), std::vector<std::string>());

    Outcome written = run(asked + path + " --partial");
    EXPECT_EQ(written.exit, 10);
    EXPECT_EQ(written.out, "wrote " + std::to_string(fs::file_size(path)) + " bytes to " + path +
                               ": the record of a partial capture of 3 services, and 2 chunks "
                               "from services 2001 2003; missing: 2002\n");
  }
  Outcome decoded = run("decode --quiet " + path);
  EXPECT_EQ(decoded.exit, 10);
  EXPECT_EQ(decoded.out, switch_text);
  EXPECT_EQ(decoded.err, "acfgctl: " + path +
                             " is a partial capture: 1 of the 3 services asked is missing: 2002\n"
                             "acfgctl: " +
                             path + ": " + timed_out + "\n");
  const nlohmann::json services =
      nlohmann::json::parse(run("decode --json " + path).out)["services"];
  EXPECT_EQ(services[1],
            nlohmann::json({{"sap", 2002}, {"state", "timed_out"}, {"reason", timed_out}}));
  EXPECT_EQ(services[2]["state"], "answered");

  {
    Service answering(2002, "tree", 9);
    ASSERT_EQ(run(asked + whole).exit, 0);
  }
  Outcome compared = run("diff " + path + " " + whole);
  EXPECT_EQ(compared.exit, 10);
  EXPECT_EQ(compared.out, "");  // 2002's sections are in neither side
  EXPECT_NE(
      compared.err.find(path + " is a partial capture: 1 of the 3 services asked is missing; left "
                               "out of the comparison on both sides: 2002\n"),
      std::string::npos)
      << compared.err;
  EXPECT_EQ(run("diff " + whole + " " + whole).exit, 0);
}

// A leaf switch of three services, each sending interfaces and a line vty block, in its
// configuration file: the ports, the VLANs and VRF the ports use (depending on the
// ports), and routing (depending on both).
class Leaf : public Acfgctl {
 protected:
  struct Sender {
    uint32_t sap;
    const char *file;
  };
  static constexpr Sender senders[] = {{3001, "ports"}, {3002, "vlans"}, {3003, "routing"}};

  Service ports{3001, std::string("file:") + ACFGCTL_LEAF + "/ports.conf", 11},
      vlans{3002, std::string("file:") + ACFGCTL_LEAF + "/vlans.conf", 12, 0, "11"},
      routing{3003, std::string("file:") + ACFGCTL_LEAF + "/routing.conf", 13, 0, "11,12"};

  using Lines = std::multiset<std::pair<std::string, std::string>>;

  // Each line of the text under its heading (a heading under itself).
  static Lines by_heading(std::istream &&text) {
    Lines lines;
    std::string heading;
    for (std::string line; std::getline(text, line);) {
      if (line[0] != ' ') heading = line;
      lines.insert({heading, line});
    }
    return lines;
  }

  static Lines sent_by(const char *file) {
    return by_heading(std::ifstream(std::string(ACFGCTL_LEAF) + "/" + file + ".conf"));
  }
};

// Definitions, then the interfaces in one place, line vty once, then what routing alone
// sends: each service's lines under their heading in dependency order.
const std::string leaf_text =
    "hostname leaf1\n"
    "feature interface-vlan\n"
    "vrf red\n"
    "  rd 65000:10\n"
    "vlan 10\n"
    "  name users\n"
    "vlan 20\n"
    "  name phones\n"
    "interface Ethernet1/1\n"
    "  description users\n"
    "  no shutdown\n"
    "  switchport access vlan 10\n"
    "interface Ethernet1/2\n"
    "  description phones\n"
    "  no shutdown\n"
    "  switchport access vlan 20\n"
    "interface Ethernet1/10\n"
    "  description uplink\n"
    "  no shutdown\n"
    "  ip router ospf 1 area 0\n"
    "interface Vlan10\n"
    "  no shutdown\n"
    "  vrf member red\n"
    "  ip address 10.0.10.1/24\n"
    "  ip router ospf 1 area 0\n"
    "line vty\n"
    "  exec-timeout 15\n"
    "  session-limit 8\n"
    "  access-class mgmt in\n"
    "feature ospf\n"
    "router ospf 1\n"
    "  router-id 10.0.0.1\n";

TEST_F(Leaf, PrintsAsTheSwitchDoesWhateverTheOrderAsked) {
  for (const char *saps : {"3001,3002,3003", "3003,3002,3001", "3002,3003,3001"}) {
    SCOPED_TRACE(saps);
    Outcome r = run(std::string("show-run --quiet --sap ") + saps);
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, leaf_text);
  }
  // Nothing lost or doubled: every line that the files send, under its heading, prints as
  // often as they send it, a heading once, and nothing else prints.
  Lines sent, printed = by_heading(std::istringstream(leaf_text));
  for (const Sender &sender : senders) sent.merge(sent_by(sender.file));
  std::set<std::pair<std::string, std::string>> distinct(sent.begin(), sent.end());
  distinct.insert(printed.begin(), printed.end());
  for (const auto &line : distinct) {
    bool is_heading = line.first == line.second;
    EXPECT_EQ(printed.count(line), is_heading && sent.contains(line) ? 1 : sent.count(line))
        << line.second;
  }
}

TEST_F(Leaf, TheAnnotatedViewNamesTheServiceOfEveryLine) {
  Outcome r = run("show-run --quiet --annotate --sap 3003,3001,3002");
  ASSERT_EQ(r.exit, 0) << r.err;
  std::map<uint32_t, Lines> sent;
  for (const Sender &sender : senders) sent[sender.sap] = sent_by(sender.file);
  std::istringstream in(r.out);
  std::string text, heading;
  for (std::string line; std::getline(in, line);) {
    ASSERT_GT(line.size(), 6u);
    ASSERT_EQ(line.substr(4, 2), "  ") << line;
    uint32_t sap = static_cast<uint32_t>(std::stoul(line.substr(0, 4)));
    line = line.substr(6);
    if (line[0] != ' ') heading = line;
    EXPECT_TRUE(sent[sap].contains({heading, line})) << sap << " did not send " << line;
    text += line + "\n";
  }
  EXPECT_EQ(text, leaf_text);
}

TEST_F(Leaf, EachServiceApartUnderItsSap) {
  Outcome r = run("show-run --quiet --by-service --sap 3003,3001,3002 --section vty");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out,
            "! service 3003\n"
            "line vty\n"
            "  access-class mgmt in\n"
            "! service 3001\n"
            "line vty\n"
            "  exec-timeout 15\n"
            "! service 3002\n"
            "line vty\n"
            "  session-limit 8\n");
  Outcome one = run("show-run --quiet --by-service --sap 3003,3001,3002 --include 'vrf'");
  EXPECT_EQ(one.out,
            "! service 3002\n"
            "vrf red\n"
            "  vrf member red\n");
}

// A capture of several services holds their streams back to back: decode and diff read
// it as the one configuration of them all.
TEST_F(Acfgctl, CaptureOfSeveralServicesIsOneConfiguration) {
  Service first(26, "tree", 5), second(70, "lacp", 7);
  const std::string path = file("switch").string();
  Outcome captured = run("capture --feature 4 -o " + path);
  EXPECT_EQ(captured.exit, 0) << captured.err;
  const std::string bytes = std::to_string(fs::file_size(path));
  EXPECT_EQ(captured.out,
            "wrote " + bytes + " bytes to " + path + ": 2 chunks from services 26 70\n");
  EXPECT_EQ(captured.err,
            "acfgctl: 2 services asked: 2 answered, 0 absent, 0 timed out, 0 failed; " + bytes +
                " bytes received\n");
  Outcome decoded = run("decode --quiet " + path);
  EXPECT_EQ(decoded.exit, 0) << decoded.err;
  EXPECT_EQ(decoded.out, switch_text);
  Outcome same = run("diff " + path + " --feature 4 --quiet");
  EXPECT_EQ(same.exit, 0) << same.err;
  EXPECT_EQ(same.out, "");

  EXPECT_EQ(run("capture --feature 4 --body -o " + path).exit, 2);
  // A second stream cut short is named at its byte of the whole file.
  ASSERT_EQ(run("capture --sap 26 -o " + path).exit, 0);
  const std::string first_stream = slurp(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << first_stream << first_stream.substr(0, 20);
  Outcome cut = run("decode " + path);
  EXPECT_EQ(cut.exit, 5);
  EXPECT_EQ(cut.err, "acfgctl: " + path + ": byte " + std::to_string(first_stream.size()) +
                         ": response: message shorter than its header or chunk\n");
}

}  // namespace
