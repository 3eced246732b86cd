// acfgctl as a user runs it: against test service processes over the real transport, on
// captures written to disk, and with bad arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cli_ifname.h"
#include "tools/acfgctl_fixture.h"

namespace {

// Runs the tool as a child process and checks three results: its exit code, what it prints on
// stdout and what it prints on stderr. Most cases first put a service at a SAP, in a mode whose
// name picks the answer it gives; the argument cases need none. The damaged-capture cases save a
// good answer to disk, alter its bytes and decode it, so live and decoded answers are held to the
// same error wording. This constant is the one note expected for the "tree" answer, and it is
// compared whole, newline included.
const std::string missing_note =
    "acfgctl: note: element 5:2 of service 2001 depends on 9:40, which is not in the "
    "configuration\n";

// A dependency on something absent from the configuration is a note and not a failure: the exit
// code stays 0. The note goes to stderr, so stdout can be compared with the bare configuration
// text, and --quiet leaves stderr empty.
TEST_F(Acfgctl, ShowRunPrintsTheConfigurationInDependencyOrder) {
  Service service(2001, "tree");
  Outcome r = run("show-run --sap 2001");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, tree_text);
  EXPECT_EQ(r.err, missing_note);
  EXPECT_EQ(run("show-run --sap 2001 --quiet").err, "");
}

TEST_F(Acfgctl, ShowRunJsonCarriesEveryField) {
  Service service(2001, "tree");
  Outcome r = run("show-run --sap 2001 --json");
  ASSERT_EQ(r.exit, 0) << r.err;
  nlohmann::json doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["responses"], nlohmann::json::parse(R"([{"sap": 2001, "status": 0}])"));
  // ASSERT rather than EXPECT, because the lines below index both elements and would mean nothing
  // on a shorter array.
  ASSERT_EQ(doc["elements"].size(), 2u);
  EXPECT_EQ(doc["elements"][0]["elem_id"], 1);
  const nlohmann::json &ports = doc["elements"][1];
  EXPECT_EQ(ports["uuid"], 5);
  EXPECT_EQ(ports["elem_id"], 2);
  EXPECT_EQ(ports["elem_arg"], 4);
  // Tests one bit through a mask, so other flag bits may be set without failing the case.
  EXPECT_EQ(ports["flags"].get<uint32_t>() & 0x4u, 0x4u);
  EXPECT_EQ(ports["is_tlv"], 0);
  EXPECT_EQ(ports["dependencies"], nlohmann::json::parse(R"([
    {"uuid": 5, "elem_id": 1, "conditional": false},
    {"uuid": 223, "elem_id": 40, "conditional": false},
    {"uuid": 9, "elem_id": 40, "conditional": false}])"));
  // Ethernet1/2 comes before Ethernet1/10, which is numeric order; sorting the names as text would
  // swap them. The leading spaces and final newline of each text must survive into the JSON.
  EXPECT_EQ(
      ports["interfaces"],
      nlohmann::json::array(
          {{{"ifindex", ifindex_ethernet(1, 2)}, {"name", "Ethernet1/2"}, {"text", "  shutdown\n"}},
           {{"ifindex", ifindex_ethernet(1, 10)},
            {"name", "Ethernet1/10"},
            {"text", "  switchport\n"}}}));
  // In these raw literals \n stays two characters for C++ and becomes a newline when the JSON is
  // parsed, so the key is expected to end in a real newline.
  EXPECT_EQ(
      ports["keys"],
      nlohmann::json::parse(
          R"([{"key": "interface Ethernet1/10\n", "id": 0, "lines": "  description uplink\n"}])"));
  EXPECT_EQ(doc["elements"][0]["key_strings"],
            nlohmann::json::parse(R"([{"key": "vlan 10\n", "text": "  name ten\n"}])"));
  // Of the three dependencies above, 223:40 and 9:40 are both outside the answer, yet one problem
  // is counted, which matches the single note on stderr in the text test.
  EXPECT_EQ(doc["problems"].size(), 1u);
}

TEST_F(Acfgctl, ShowRunDotDrawsTheDependencies) {
  Service service(2001, "tree");
  Outcome r = run("show-run --sap 2001 --dot");
  ASSERT_EQ(r.exit, 0) << r.err;
  // An element of the answer is drawn as SAP/uuid:element. The dependency outside it, 223:40, has
  // no SAP in its name and is dotted.
  EXPECT_NE(r.out.find("\"2001/5:2\" -> \"2001/5:1\";\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"223:40\" [style=dotted];\n"), std::string::npos) << r.out;
}

TEST_F(Acfgctl, ShowRunRendersMessagesLeftForTheRequester) {
  Service service(2001, "messages");
  Outcome r = run("show-run --sap 2001");
  EXPECT_EQ(r.exit, 0) << r.err;
  // The interface message is indented by two more spaces under its interface line: " switchport
  // trunk allowed vlan 10" with two leading spaces in the message ends up with four here. The JSON
  // checks below see the same message before that shift.
  EXPECT_EQ(r.out,
            "! trunks\n"
            "spanning-tree mode mst\n"
            "interface Ethernet1/3\n"
            "  switchport mode trunk\n"
            "    switchport trunk allowed vlan 10\n"
            "interface port-channel20\n"
            "  lacp rate fast\n");
  // Held by value, since the parsed document is a temporary that is gone after this statement; a
  // reference into it would dangle.
  nlohmann::json element =
      nlohmann::json::parse(run("show-run --sap 2001 --json").out)["elements"][0];
  EXPECT_EQ(element["is_tlv"], 1);
  EXPECT_EQ(element["message"], "spanning-tree mode mst\n");
  // Checks the type alone, so the encoded bytes may change without breaking the test.
  EXPECT_TRUE(element["message_hex"].is_string());
  EXPECT_EQ(element["interfaces"][0]["name"], "Ethernet1/3");
  EXPECT_EQ(element["interfaces"][0]["message"],
            "switchport mode trunk\n  switchport trunk allowed vlan 10\n");
  EXPECT_TRUE(element["interfaces"][0]["message_hex"].is_string());
}

// Bodies print as the generator sent them; text the service rendered from a command tree
// at depth 0 moves under its interface.
TEST_F(Acfgctl, ShowRunPrintsTextAsSent) {
  Service service(2001, "as-sent");
  Outcome r = run("show-run --sap 2001");
  EXPECT_EQ(r.exit, 0) << r.err;
  // The tab before "ip address" and the closing "exit" must come through unchanged, while "hsrp
  // 100" and its nested line sit two and four spaces deep under Vlan100.
  EXPECT_EQ(r.out,
            "interface eth0\n"
            "\tip address 10.0.0.1/24\n"
            "interface Vlan100\n"
            "  hsrp 100\n"
            "    priority 110\n"
            "route-map A permit 10\n"
            "  match tag 5\n"
            "exit\n");
}

TEST_F(Acfgctl, FiltersReachTheService) {
  Service service(2001, "tree");
  Outcome r = run("show-run --sap 2001 --vlan 10-12,20 --profile gold --ifindex 0x1000100a,7");
  ASSERT_EQ(r.exit, 0) << r.err;
  // The answer repeats the filters it was given, which shows they crossed the transport. The range
  // 10-12,20 arrives as 10 11 12 20, and 0x1000100a is shown as Ethernet1/10, while 7 has no
  // interface name and prints as eight hex digits.
  EXPECT_NE(r.out.find("feature vlans\n! vlans 10 11 12 20\n! profile gold\n"
                       "! interfaces Ethernet1/10 ifindex-0x00000007\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Acfgctl, AnswerOfManyChunksIsPutTogether) {
  Service service(2001, "big");
  Outcome r = run("show-run --sap 2001");
  ASSERT_EQ(r.exit, 0) << r.err;
  // A full chunk carries 51200 body bytes, so text longer than 102400 bytes cannot have fitted in
  // two. The line count and the last line then catch a chunk that was lost, repeated or put in the
  // wrong place.
  EXPECT_GT(r.out.size(), 2u * 51200u);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4000);
  EXPECT_TRUE(r.out.ends_with("static-route-3999\n"));
}

TEST_F(Acfgctl, NonZeroStatusStillPrintsTheConfiguration) {
  Service service(2001, "status");
  Outcome r = run("show-run --sap 2001 --quiet");
  // A non-zero status has its own exit code but does not suppress the text. --quiet drops the note
  // about the missing dependency, yet the status line still appears.
  EXPECT_EQ(r.exit, 8);
  EXPECT_EQ(r.out, tree_text);
  EXPECT_EQ(r.err,
            "acfgctl: service 2001 answered with status 0x405f0002 (element not in the tree)\n");
}

TEST_F(Acfgctl, FailuresOfTheTransportHaveTheirOwnExitCodes) {
  // Nothing listens at 2001 in this test, so the three runs below meet three different failures:
  // no listener, no answer in time, and an answer that cannot be parsed.
  Service silent(2002, "silent"), malformed(2003, "malformed");
  Outcome none = run("show-run --sap 2001");
  EXPECT_EQ(none.exit, 3);
  EXPECT_EQ(none.err, "acfgctl: no service listens at SAP 2001" + where_looked() + "\n");

  Outcome slow = run("show-run --sap 2002 --timeout 200");
  EXPECT_EQ(slow.exit, 4);
  EXPECT_EQ(slow.err,
            "acfgctl: gave up waiting for service 2002 after 200 ms (--timeout): 0 bytes of its "
            "answer had come\n");

  // Byte 24 of the stream is body byte 8, because a 16-byte chunk header comes first. The status
  // and length words fill body bytes 0 to 7, so the fault is in the first record.
  Outcome bad = run("show-run --sap 2003");
  EXPECT_EQ(bad.exit, 5);
  EXPECT_EQ(
      bad.err,
      "acfgctl: service 2003: byte 24 (body byte 8): response: malformed record in the body\n");
  EXPECT_EQ(bad.out, "");
}

// Another user of the domain who could foresee where an acfgctl starts looking for its own
// SAP could hold those SAPs at a service first and have the answer go nowhere: here every
// SAP from where its process id would put it is taken before it starts, and it is answered.
TEST_F(Acfgctl, OwnSapIsNotForeseenFromTheProcessId) {
  Service service(2001, "tree");
  const fs::path pid_file = file("pid"), go = file("go");
  // The FIFO holds the shell back: its read blocks until this test writes to it, which gives time
  // to take the SAPs before acfgctl starts.
  ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
  Outcome r;
  std::thread acfgctl([&] {
    // exec replaces the shell without changing its process id, so the number written to the file
    // is the one acfgctl will run under. Without exec, acfgctl could get another id and the SAPs
    // held below would be the wrong ones.
    r = run_command("sh -c 'echo $$ >" + pid_file.string() + "; read _ <" + go.string() +
                    "; exec " + installed_acfgctl + " show-run --sap 2001 --quiet'");
  });
  // The file can exist while still empty, so the loop waits for the newline that echo writes last
  // before the number is used.
  std::string pid;
  while ((pid = slurp(pid_file)).empty() || pid.back() != '\n') usleep(1000);
  // For process id 4242 this gives 0x40000000 + 0x1092 = 0x40001092, and the loop below takes 64
  // SAPs from there on.
  const uint32_t foreseen = 0x40000000u + static_cast<uint32_t>(std::stoul(pid)) % 0x10000000u;
  std::vector<msg_handle_t *> held;
  for (uint32_t i = 0; i < 64; ++i) held.push_back(msg_open(foreseen + i));
  // Opening the FIFO for writing waits for its reader. The temporary stream is flushed and closed
  // at the end of the statement, which releases the shell, so this must come after the SAPs are
  // taken.
  std::ofstream(go) << "go\n";
  // The thread writes r, so r may be read only after this join. The handles also stay open until
  // here, to keep the SAPs occupied for the whole run.
  acfgctl.join();
  for (msg_handle_t *handle : held) {
    // A null handle would mean that SAP was not held by this test, and the run would prove less
    // than it claims.
    EXPECT_NE(handle, nullptr);
    msg_close(handle);
  }
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, tree_text);
}

TEST_F(Acfgctl, CaptureAndDecodeRoundTrip) {
  Service service(2001, "tree");
  Outcome live = run("show-run --sap 2001 --json");
  ASSERT_EQ(run("capture --sap 2001 -o " + file("stream").string()).exit, 0);
  ASSERT_EQ(run("capture --sap 2001 --body -o " + file("body").string()).exit, 0);
  // This answer fits in one chunk, so the stream is the body plus a single 16-byte chunk header.
  EXPECT_EQ(fs::file_size(file("stream")), fs::file_size(file("body")) + 16);

  Outcome text = run("decode " + file("stream").string());
  EXPECT_EQ(text.exit, 0) << text.err;
  EXPECT_EQ(text.out, tree_text);
  Outcome body = run("decode --body " + file("body").string());
  EXPECT_EQ(body.out, tree_text);

  // A decoded capture knows the responder from its chunks; a bare body does not.
  nlohmann::json from_capture =
      nlohmann::json::parse(run("decode --json " + file("stream").string()).out);
  // Compares parsed values, including the responses entry with SAP 2001, which the decode command
  // line never mentions.
  EXPECT_EQ(from_capture, nlohmann::json::parse(live.out));
}

// Captures cut, grown or with a byte changed, as a damaged file or a lying sender gives them.
struct Damage {
  const char *name;
  bool body;  // damage the body capture
  // Alters the good capture in memory before it is written back.
  std::function<void(std::string &)> change;
  // {body} is replaced too, by the total size in the first chunk header. Both values are taken
  // before the damage is done.
  std::string message;  // after "acfgctl: FILE: "; {size} stands for the capture's size
};

// GoogleTest finds this by argument-dependent lookup and prints the case name when a case fails.
void PrintTo(const Damage &d, std::ostream *os) {
  *os << d.name;
}

class DecodeDamaged : public Acfgctl, public testing::WithParamInterface<Damage> {};

TEST_P(DecodeDamaged, ReportsTheByteAndExitsWithFive) {
  const Damage &d = GetParam();
  std::string capture;
  {
    // The inner block ends the service before decoding starts, so the decoder has nothing but the
    // file. "big" is used because several rows damage a second chunk.
    Service service(2001, "big");
    ASSERT_EQ(run(std::string("capture --sap 2001 ") + (d.body ? "--body " : "") + "-o " +
                  file("capture").string())
                  .exit,
              0);
    capture = slurp(file("capture"));
  }
  std::string message = d.message;
  uint32_t body_size = 0;  // as the first chunk header announces it
  // Offset 4 is the total size in a stream's first header and the length word in a bare body. It
  // has to be read now, since some rows overwrite that word or cut it off.
  std::memcpy(&body_size, capture.data() + 4, sizeof body_size);
  for (auto [name, value] :
       {std::pair{"{size}", capture.size()}, std::pair{"{body}", std::size_t{body_size}}})
    if (auto at = message.find(name); at != std::string::npos)
      message.replace(at, std::strlen(name), std::to_string(value));
  d.change(capture);
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // decode opens it.
  std::ofstream(file("capture"), std::ios::binary) << capture;
  Outcome r = run(std::string("decode ") + (d.body ? "--body " : "") + file("capture").string());
  EXPECT_EQ(r.exit, 5);
  EXPECT_EQ(r.err, "acfgctl: " + file("capture").string() + ": " + message + "\n");
  // Even when the first chunks are intact, as in CutInSecondChunk, no partial configuration may be
  // printed.
  EXPECT_EQ(r.out, "");
}

// Overwrites four bytes in place in the machine's own byte order; at + 4 must not pass the end of
// the string.
void set_word(std::string &s, std::size_t at, uint32_t v) {
  std::memcpy(&s[at], &v, 4);
}

// Offsets follow from a full chunk of 16 + 51200 = 51216 bytes: cutting at 51216 + 100 leaves 100
// bytes of the second chunk and is reported at byte 51316. The length word of a body leaves out
// the 8 bytes of status and length, so 0x7FFFFFF0 (2147483632) is reported as 2147483640. 70000000
// is just above 64 MiB, which is 67108864. The names become test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeDamaged,
    testing::Values(
        Damage{"Empty", false, [](std::string &s) { s.clear(); }, "the file is empty"},
        Damage{"EmptyBody", true, [](std::string &s) { s.clear(); }, "the file is empty"},
        Damage{"CutHeader", false, [](std::string &s) { s.resize(10); },
               "byte 0: response: message shorter than its header or chunk"},
        Damage{"CutInSecondChunk", false, [](std::string &s) { s.resize(51216 + 100); },
               "truncated at byte 51316: the chunk at byte 51216 has 100 of its 51216 bytes, "
               "after 51200 of the answer's {body} body bytes"},
        Damage{"CutInAChunkHeader", false, [](std::string &s) { s.resize(51216 + 10); },
               "truncated at byte 51226: the chunk at byte 51216 has 10 of its 16 bytes, after "
               "51200 of the answer's {body} body bytes"},
        Damage{"LastChunkMissing", false, [](std::string &s) { s.resize(2 * 51216); },
               "truncated at byte 102432: the answer has 102400 of its {body} body bytes; its "
               "last chunk is missing"},
        // After a whole stream, a capture holds the next service's stream or nothing.
        Damage{"TrailingBytes", false, [](std::string &s) { s += std::string(20, '\0'); },
               "byte {size}: response: chunk or total size out of bounds or inconsistent"},
        Damage{"FirstChunkClaimsToBeLast", false, [](std::string &s) { s[0] = 1; },
               "byte 0: response: chunk out of order, or after the last one"},
        Damage{"ChunkSizeHuge", false, [](std::string &s) { set_word(s, 12, 0xFFFFFFF0u); },
               "byte 0: response: chunk or total size out of bounds or inconsistent"},
        // A service of another make may send more than a requester accepts: named, limit and all.
        Damage{"TotalSizeAboveTheLimit", false, [](std::string &s) { set_word(s, 4, 70000000); },
               "byte 0: response: the body is larger than the requester accepts (64 MiB unless it "
               "set a limit)"},
        Damage{"TotalSizeChanges", false, [](std::string &s) { set_word(s, 51216 + 4, 99); },
               "byte 51216: response: chunk or total size out of bounds or inconsistent"},
        Damage{"BodyLengthWordLies", true, [](std::string &s) { set_word(s, 4, 0x7FFFFFF0); },
               "truncated: {size} of 2147483640 bytes"},
        Damage{"BodyCutTo1000", true, [](std::string &s) { s.resize(1000); },
               "truncated: 1000 of {size} bytes"},
        Damage{"BodyCut", true, [](std::string &s) { s.resize(6); },
               "truncated: 6 bytes, fewer than the 8 of a body's status and length words"},
        Damage{"RecordTypeUnknown", true, [](std::string &s) { set_word(s, 8, 9); },
               "byte 8: response: malformed record in the body"},
        Damage{"RecordTypeUnknownInStream", false, [](std::string &s) { set_word(s, 16 + 8, 9); },
               "byte 24 (body byte 8): response: malformed record in the body"}),
    [](const testing::TestParamInfo<Damage> &param) { return std::string(param.param.name); });

struct Usage {
  // Goes through a shell: the --vty row relies on command substitution to build 200 characters,
  // one more than the 199 allowed.
  const char *args;
  int exit;
  const char *in_err;  // part of the message
};

void PrintTo(const Usage &u, std::ostream *os) {
  *os << u.args;
}

class BadArguments : public Acfgctl, public testing::WithParamInterface<Usage> {};

// A refusal must say who is speaking and leave stdout empty, so a script reading the output never
// takes an error for configuration.
TEST_P(BadArguments, AreRefusedWithTheirExitCode) {
  Outcome r = run(GetParam().args);
  EXPECT_EQ(r.exit, GetParam().exit) << r.err;
  EXPECT_NE(r.err.find(GetParam().in_err), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.starts_with("acfgctl: ")) << r.err;
  EXPECT_EQ(r.out, "");
}

// No service runs here, yet rows with a valid --sap expect 2 and not the 3 of a missing service,
// so arguments must be checked before the transport is tried. Limits are tested just past the edge
// where possible, such as VLAN 4095 against 4094. A capture that cannot be opened is not a usage
// error and gives 6.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    testing::Values(
        Usage{"", 2, "a command is required: show-run, "},
        Usage{"show-run", 2, "show-run needs --sap, --all or --feature"},
        Usage{"show-run --sap 2001 --vlan 4095", 2, "--vlan: 4095 is out of range 1-4094"},
        Usage{"show-run --sap 2001 --ifindex Vlan4095", 2,
              "--ifindex: Vlan4095 is out of range Vlan1-Vlan4094, as --vlan is"},
        Usage{"show-run --sap 2001 --vsan 1-x", 2, "--vsan: \"x\" is not a number"},
        Usage{"show-run --sap abc", 2, "--sap: \"abc\" is not a number"},
        Usage{"show-run --sap 2001 --type 3", 2, "--type"},
        Usage{"show-run --sap 2001 --json --dot", 2, "--json and --dot cannot be used together"},
        Usage{"show-run --sap 2001 --all", 2, "--sap and --all cannot be used together"},
        Usage{"show-run --sap 2001 --reply-sap 0", 2,
              "--reply-sap: 0 is out of range 1-4294967295"},
        Usage{"show-run --feature 0", 2, "no service serves feature 0"},
        Usage{"show-run --sap 2001 --timeout 0", 2, "--timeout"},
        Usage{"show-run --sap 2001 --exclude-sap 1-300", 2, "--exclude-sap: more than 256 values"},
        Usage{"show-run --sap 2001 --vty $(printf 'v%.0s' $(seq 200))", 2,
              "longer than 199 characters"},
        Usage{"capture --sap 2001", 2, "--output is required"},
        Usage{"decode", 2, "file is required"},
        Usage{"decode /nonexistent/capture", 6, "/nonexistent/capture: No such file or directory"},
        Usage{"frobnicate", 2, "unknown command \"frobnicate\"; the commands are show-run, "}));

TEST_F(Acfgctl, HelpDocumentsTheExitCodes) {
  Outcome r = run("--help");
  // Help that was asked for is a success and goes to stdout, unlike the refusals above.
  EXPECT_EQ(r.exit, 0);
  EXPECT_NE(r.out.find("Exit codes:\n  0  success\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  5  a truncated or malformed answer or capture"), std::string::npos);
  // A command's help must list its own options and repeat the exit codes, so that it can be read
  // alone.
  Outcome sub = run("show-run --help");
  EXPECT_NE(sub.out.find("--vlan"), std::string::npos);
  EXPECT_NE(sub.out.find("Exit codes:"), std::string::npos);
}

}  // namespace
