// Misuse of the service entry and of acfg_respond(), as a generator commits it: a second
// answer, a forgotten one, an exception thrown out of the generator, a null message
// handle. Each gets a status or one diagnostic line, never a crash, a double release or
// a leak of a tree the library can see (the sanitizer builds check the last two).
//
// This program defines the generator, whose behaviour each test sets, and stands in
// front of two of the library's callees: msg_send, to count the messages that leave
// without delivering them, and acfg_service_info_cleanup, to see which trees are released.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "acfg/service.h"
#include "acfg/status.h"
#include "platform/msg.h"
#include "support/diag_capture.h"
#include "support/msg_ptr.h"
#include "support/seams.h"

namespace {

std::function<void(msg_handle_t *, msg_t *)> generator;
unsigned messages_sent = 0;
std::set<const acfg_service_info *> released;

}  // namespace

extern "C" {

ACFG_TEST_INTERPOSE int32_t acfgcb_cfg_gen(msg_handle_t *handle, msg_t *msg, uintptr_t) {
  generator(handle, msg);
  return 0;
}

ACFG_TEST_INTERPOSE int msg_send(msg_handle_t *, uint32_t, uint32_t, uint32_t, const void *,
                                 uint32_t, void *, const msg_t *, const uint32_t *) {
  ++messages_sent;
  return 0;
}

ACFG_TEST_INTERPOSE void acfg_service_info_cleanup(acfg_service_info *hdl) {
  static const auto real =
      acfg_test::next_definition<decltype(&acfg_service_info_cleanup)>("acfg_service_info_cleanup");
  released.insert(hdl);
  real(hdl);
}

}  // extern "C"

namespace acfg_test {
namespace {

constexpr uint32_t kServiceSap = 3101;

acfg_service_info *tree_with_line(void (*init)(acfg_service_info **) = acfg_hdl_init) {
  acfg_service_info *hdl = nullptr;
  init(&hdl);
  acfg_elem_add(hdl, 7, 1, 0);
  acfg_elem_str_add(hdl, 1, "hostname misuse\n");
  return hdl;
}

class MisuseTest : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = msg_open(kServiceSap);
    ASSERT_NE(handle_, nullptr);
    acfg_req_payload payload{};
    payload.reply_sap = 3102;
    request_.reset(msg_create(ACFG_OPC_REQUEST, 3102, &payload, sizeof payload));
    messages_sent = 0;
    released.clear();
  }
  void TearDown() override { msg_close(handle_); }

  // Hands the request to the library, which runs the generator as set.
  int32_t process() { return acfg_process_msg(handle_, request_.get(), 0); }

  msg_handle_t *handle_ = nullptr;
  MsgPtr request_;
  DiagCapture diag_;
};

// Full and owned trees alike.
TEST_F(MisuseTest, SecondAnswerOfATreeIsRefusedAndNothingIsSentOrFreedAgain) {
  for (auto init : {acfg_hdl_init, acfg_owned_hdl_init}) {
    diag_.clear();
    messages_sent = 0;
    uint32_t first = 1, second = 1;
    generator = [&](msg_handle_t *handle, msg_t *msg) {
      acfg_service_info *hdl = tree_with_line(init);
      first = acfg_respond(hdl, handle, msg);
      second = acfg_respond(hdl, handle, msg);
      acfg_service_info_cleanup(hdl);  // and a release after the answer: refused as well
    };
    EXPECT_EQ(process(), 0);
    EXPECT_EQ(first, ACFG_OK);
    EXPECT_EQ(second, ACFG_E_MISUSE);
    EXPECT_STREQ(acfg_status_name(second), "ACFG_E_MISUSE");
    EXPECT_EQ(messages_sent, 1u);
    EXPECT_NE(diag_.err().find("acfg: acfg_respond refused: this tree was answered or released "
                               "already while handling this request"),
              std::string::npos)
        << diag_.err();
    EXPECT_NE(diag_.err().find("acfg: acfg_service_info_cleanup refused"), std::string::npos);
  }
}

TEST_F(MisuseTest, ANewTreeAtTheAddressOfAnAnsweredOneIsAnsweredAsNew) {
  uint32_t second = 1;
  generator = [&](msg_handle_t *handle, msg_t *msg) {
    acfg_respond(tree_with_line(), handle, msg);
    // The allocator may well hand out the same address again; the new tree is answered.
    second = acfg_respond(tree_with_line(), handle, msg);
  };
  process();
  EXPECT_EQ(second, ACFG_OK);
  EXPECT_EQ(messages_sent, 2u);
  EXPECT_EQ(diag_.err(), "");
}

TEST_F(MisuseTest, AForgottenAnswerIsSaidOncePerProcessAndTheTreeStaysTheGenerators) {
  acfg_service_info *kept = nullptr;
  generator = [&](msg_handle_t *, msg_t *) { kept = tree_with_line(); };
  process();
  const std::string said = diag_.err();
  EXPECT_NE(said.find("acfg: the generator returned from a request on SAP 3101 without "
                      "answering it (acfg_respond) and without releasing the 1 tree(s) it made"),
            std::string::npos)
      << said;
  EXPECT_EQ(released.count(kept), 0u);  // a generator may keep a tree: it is not taken
  acfg_service_info_cleanup(kept);

  diag_.clear();
  process();
  EXPECT_EQ(diag_.err(), "");
  acfg_service_info_cleanup(kept);
  EXPECT_EQ(messages_sent, 0u);
}

TEST_F(MisuseTest, AGeneratorThatAnswersOrReleasesIsNotReported) {
  generator = [&](msg_handle_t *, msg_t *) { acfg_service_info_cleanup(tree_with_line()); };
  process();
  EXPECT_EQ(diag_.err(), "");
}

// An exception out of the generator stops at the library's boundary: the request is
// handled (0), the trees the generator made and left are released, one line says so.
TEST_F(MisuseTest, AnExceptionIsCaughtReportedOnceAndItsTreesAreReleased) {
  struct Case {
    const char *name;
    std::function<void()> raise;
    const char *what;
  };
  const Case cases[] = {
      {"std::exception", [] { throw std::runtime_error("no such VLAN table"); },
       "(no such VLAN table)"},
      {"anything else", [] { throw 42; }, "(not a std::exception)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    diag_.clear();
    released.clear();
    acfg_service_info *left = nullptr;
    acfg_service_info *answered = nullptr;
    generator = [&](msg_handle_t *handle, msg_t *msg) {
      answered = tree_with_line();
      acfg_respond(answered, handle, msg);
      left = tree_with_line();
      c.raise();
    };
    EXPECT_EQ(process(), 0);
    const std::string said = diag_.err();
    EXPECT_NE(said.find(std::string("acfg: the generator threw an exception ") + c.what +
                        " while handling a request on SAP 3101; the library caught it and "
                        "released the 1 tree(s) it had made and not released\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    EXPECT_EQ(released, (std::set<const acfg_service_info *>{answered, left}));
  }
}

TEST_F(MisuseTest, AnExceptionBeforeAnyAnswerSaysTheRequestIsNotAnswered) {
  generator = [&](msg_handle_t *, msg_t *) {
    tree_with_line();
    throw std::logic_error("half built");
  };
  process();
  EXPECT_NE(diag_.err().find("the library caught it, the request is not answered, and released "
                             "the 1 tree(s)"),
            std::string::npos)
      << diag_.err();
  EXPECT_EQ(released.size(), 1u);
}

// A null message handle is an error of its own, not error number 0 of an outside service.
TEST_F(MisuseTest, ANullMessageHandleIsNamedAndTheTreeReleased) {
  uint32_t status = 0;
  acfg_service_info *hdl = nullptr;
  generator = [&](msg_handle_t *, msg_t *msg) {
    hdl = tree_with_line();
    status = acfg_respond(hdl, nullptr, msg);
  };
  process();
  EXPECT_EQ(status, ACFG_E_NO_MSG_HANDLE);
  EXPECT_STREQ(acfg_status_name(status), "ACFG_E_NO_MSG_HANDLE");
  EXPECT_STREQ(acfg_status_str(status), "no message handle of the transport");
  EXPECT_EQ(released.count(hdl), 1u);
  EXPECT_EQ(messages_sent, 0u);
}

// Outside a request the library sees no tree's history, and refuses nothing it cannot
// tell apart from a sound call.
TEST_F(MisuseTest, TreesOutsideARequestAreAnsweredAsBefore) {
  acfg_service_info *hdl = tree_with_line();
  EXPECT_EQ(acfg_respond(hdl, handle_, request_.get()), ACFG_OK);
  EXPECT_EQ(messages_sent, 1u);
  EXPECT_EQ(diag_.err(), "");
}

}  // namespace
}  // namespace acfg_test
