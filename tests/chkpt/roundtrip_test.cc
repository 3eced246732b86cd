// Checkpoint create, delete and rollback between this process and a peer process at the
// checkpoint SAP, over the real transport.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "chkpt/chkpt_fixture.h"
#include "chkpt/chkpt_peer.h"

// Runs one checkpoint session from the client's side: a fixture opens a message handle, spawns the
// peer program and waits for its ready message before the test body starts. Each helper then sends
// one request on that handle and blocks for one reply, so requests and replies pair up by order
// alone, and a reply has to be consumed before the next request goes out. The test relies on the
// state the peer builds up from step to step, and ends by telling it to stop and checking its exit
// status.
extern char **environ;

namespace chkpt_test {
namespace {

constexpr uint32_t kClientSap = 4200;
constexpr int kReplyWaitMs = 5000;
constexpr int kExitWaitMs = 10000;

// The peer program, started with the client's SAP; killed if a test leaves it running.
class PeerProcess {
 public:
  explicit PeerProcess(uint32_t client_sap) {
    const std::string sap = std::to_string(client_sap);
    char *argv[] = {const_cast<char *>(CHKPT_PEER_PATH), const_cast<char *>(sap.c_str()), nullptr};
    // posix_spawn returns an error number and may leave the pid unspecified on failure, so -1 is
    // stored as the mark that started() and the destructor test.
    if (posix_spawn(&pid_, CHKPT_PEER_PATH, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~PeerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      // Reaps the killed child, so that no zombie outlives the test.
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }

  // The peer's exit status, or -1 when it has not exited within timeout_ms.
  int wait_exit(int timeout_ms) {
    // Polls every 10 ms without blocking. On a timeout pid_ is kept, so the destructor still kills
    // and reaps the peer.
    for (int waited = 0; waited <= timeout_ms; waited += 10) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Once reaped, the pid may be given to another process, so the destructor must not signal
        // it.
        pid_ = -1;
        // A peer ended by a signal gives a non-zero value, such as 137 for SIGKILL (128 + 9), and
        // cannot pass for an exit with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10 * 1000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

class RoundTripTest : public testing::Test {
 protected:
  void SetUp() override {
    client_ = msg_open(kClientSap);  // before the peer starts, so that its ready reaches us
    ASSERT_NE(client_, nullptr);
    peer_ = std::make_unique<PeerProcess>(kClientSap);
    ASSERT_TRUE(peer_->started());
    MsgPtr ready(msg_recv(client_, kReplyWaitMs));
    ASSERT_NE(ready, nullptr) << "the peer did not report ready";
    ASSERT_EQ(msg_opcode_get(ready.get()), chkpt_peer::kReady);
  }
  void TearDown() override {
    peer_.reset();
    msg_close(client_);
  }

  // Uses EXPECT because gtest's fatal ASSERT macros need a void function; callers therefore have
  // to handle a null result.
  MsgPtr reply() {
    MsgPtr m(msg_recv(client_, kReplyWaitMs));
    EXPECT_NE(m, nullptr) << "no reply from the peer";
    if (m) {
      EXPECT_EQ(msg_sender_sap_get(m.get()), ACFG_CHKPT_SAP);
    }
    return m;
  }

  uint32_t create(const char *name, uint32_t *id) {
    acfg_chkpoint_create_info info;
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.name, name);
    std::strcpy(info.text2, "by the round trip test");
    EXPECT_EQ(acfg_send_chkpoint_create_req(client_, &info, &arg_), 0u);
    MsgPtr m = reply();
    // Without a reply the status is ~0u, which cannot be read as success, and *id keeps its old
    // value.
    return m ? acfg_parse_chkpoint_create_del_reply(m.get(), id) : ~0u;
  }

  uint32_t remove(const char *name, uint32_t id, uint32_t *replied_id) {
    EXPECT_EQ(acfg_send_chkpoint_delete_req(client_, name, &id, &arg_), 0u);
    MsgPtr m = reply();
    return m ? acfg_parse_chkpoint_create_del_reply(m.get(), replied_id) : ~0u;
  }

  uint32_t rollback(const char *name, uint32_t *value) {
    acfg_rollback_info info;
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.first, name);
    info.value = 1;
    EXPECT_EQ(acfg_send_rollback_req(client_, &info, &arg_), 0u);
    MsgPtr m = reply();
    return m ? acfg_parse_rollback_reply(m.get(), value) : ~0u;
  }

  std::unique_ptr<PeerProcess> peer_;
  msg_handle_t *client_ = nullptr;
  int arg_ = 0;
};

TEST_F(RoundTripTest, CreateRollbackDeleteAgainstThePeer) {
  using chkpt_peer::kFirstId;
  using chkpt_peer::kNoSuchCheckpoint;
  uint32_t id = 0, value = 0;
  ASSERT_EQ(create("snap1", &id), 0u);
  EXPECT_EQ(id, kFirstId);

  acfg_chkpoint_cfgfile_info file;
  std::memset(&file, 0, sizeof file);
  std::strcpy(file.name, "snap2");
  std::strcpy(file.cfgfile, "/cfg/startup.cfg");
  ASSERT_EQ(acfg_send_chkpoint_create_cfgfile_req(client_, &file, &arg_), 0u);
  MsgPtr m = reply();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(acfg_parse_chkpoint_create_del_reply(m.get(), &id), 0u);
  EXPECT_EQ(id, kFirstId + 1);
  // The duplicate name is refused, and the reply takes id from kFirstId + 1 back to 0.
  EXPECT_EQ(create("snap1", &id), chkpt_peer::kCheckpointExists);
  EXPECT_EQ(id, 0u);

  EXPECT_EQ(rollback("snap1", &value), 0u);
  // snap1 still answers with its own id, although snap2 was created after it.
  EXPECT_EQ(value, kFirstId);

  EXPECT_EQ(remove("snap1", kFirstId, &id), 0u);
  EXPECT_EQ(id, kFirstId);
  EXPECT_EQ(rollback("snap1", &value), kNoSuchCheckpoint);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(remove("snap1", kFirstId, &id), kNoSuchCheckpoint);

  ASSERT_EQ(msg_send(client_, MSG_NODE_LOCAL, ACFG_CHKPT_SAP, chkpt_peer::kStop, nullptr, 0,
                     nullptr, nullptr, nullptr),
            0);
  m = reply();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(records_of(m.get()), (std::vector<Rec>{u32_rec(24, 1), u32_rec(26, 0)}));
  EXPECT_EQ(peer_->wait_exit(kExitWaitMs), 0);
}

}  // namespace
}  // namespace chkpt_test
