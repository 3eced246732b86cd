// The forked service's loop and generator, and the requester's side.
#include "reliability/forked_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/receive.h"
#include "acfg/request.h"
#include "acfg/respond.h"
#include "acfg/service.h"
#include "platform/dbg.h"
#include "support/stderr_capture.h"

namespace acfg_test {
namespace {

// The generator puts this pair on the one element it adds, and expect_answer checks for the same
// pair, so both sides must keep using these constants.
constexpr uint32_t kAnswerUuid = 77;
constexpr uint32_t kAnswerElemId = 1;

// What the service process keeps while it handles one message.
struct ServiceState {
  // Replaced at the start of each message and written to the report pipe at its end. The generator
  // fills in its part through the context pointer.
  Report report;
  std::optional<SendFault> fault;  // armed for the next generation request
};

std::atomic<bool> g_stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Runs in signal context, so it does no more than store to a lock-free atomic; serve() sees the
// flag between messages.
void on_stop_signal(int) {
  g_stopping = true;
}

// Undoes the packing in Requester::request: the sequence travels as the component id, the text
// size as the display type and the reply kind as the display subtype.
Order order_of(const msg_t *msg) {
  return {acfg_comp_id_get(msg), acfg_cfg_display_type_get(msg),
          static_cast<Order::Reply>(acfg_cfg_display_subtype_get(msg))};
}

void handle_message(msg_handle_t *handle, msg_t *msg, ServiceState &state, int report_fd) {
  state.report = Report{};  // the generator fills in what it did
  if (msg_opcode_get(msg) == ACFG_OPC_REQUEST) state.report.sequence = acfg_comp_id_get(msg);
  // The address of state travels through the library as an integer, and acfgcb_cfg_gen casts it
  // back. The generator therefore writes into this same report during the call, and the result is
  // stored once the call returns.
  state.report.process_result = acfg_process_msg(handle, msg, reinterpret_cast<uintptr_t>(&state));
  // An arming message is looked at after the library has answered -1 for it. The size check comes
  // before the copy, so a short payload arms nothing.
  if (state.report.process_result == -1 && msg_opcode_get(msg) == kOpcArmSendFault &&
      msg_payload_size(msg) >= sizeof(SendFault)) {
    SendFault fault;
    // Copied out byte by byte because the payload is raw message memory, and because the message
    // is freed below while the fault must outlive it.
    std::memcpy(&fault, msg_payload_get(msg), sizeof fault);
    state.fault = fault;
  }
  msg_free(msg);
  // One report goes out per message, whatever the opcode and even when the generator stayed
  // silent, so a test can pair its sends with next_report() calls.
  if (write(report_fd, &state.report, sizeof state.report) != sizeof state.report) _exit(3);
}

// The service's loop: opens sap, reports that it listens, then handles every message
// until stopping is set. False when the SAP cannot be had. With start_library, it starts
// the library as a service process does; a service on a thread leaves that process-wide
// step to the program, before its threads start.
bool serve(uint32_t sap, int report_fd, const std::atomic<bool> &stopping, bool start_library) {
  msg_handle_t *handle = msg_open(sap);
  if (handle == nullptr) return false;
  if (start_library) {
    // A debug element with its history on, as a service has: every trace is recorded.
    const uint32_t debug_elem = dbg_elem_create("forked-service");
    acfg_srv_init(handle, &debug_elem);
  }
  // This byte precedes the first Report on the pipe. wait_until_listening() must consume it, or
  // read_report() would read every later record one byte out of step.
  const char ready = 1;
  if (write(report_fd, &ready, sizeof ready) != sizeof ready) _exit(3);
  // One state serves the whole loop, which is how a fault armed by one message is still there for
  // a later request.
  ServiceState state;
  // The receive gives up after 100 ms, so an idle service still notices the stop flag about ten
  // times a second.
  while (!stopping)
    if (msg_t *msg = msg_recv(handle, 100)) handle_message(handle, msg, state, report_fd);
  msg_close(handle);
  return true;
}

[[noreturn]] void service_main(uint32_t sap, pid_t parent, int report_fd,
                               const msg_delivery_limits *limits, int diagnostics) {
  // A service left behind by a test that died would hold its SAP for ever.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before prctl() took effect, no death signal would ever come; by then the
  // process has been given a new parent, and the changed id shows it.
  if (getppid() != parent) _exit(2);
  if (diagnostics >= 0) dup2(diagnostics, STDERR_FILENO);
  // The limits are set before serve() opens the SAP. The pointer is still good here because fork()
  // copied the parent's memory.
  if (limits != nullptr && msg_delivery_limits_set(limits) != 0) _exit(2);
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  // Installed before serve() sends its ready byte, so a SIGTERM from stop() after a successful
  // start sets the flag instead of killing the process without its exit work.
  sigaction(SIGTERM, &stop, nullptr);

  if (!serve(sap, report_fd, g_stopping, true)) _exit(2);
  close(report_fd);
  // exit(), not _exit(): a leak checker of the build reports at exit, through the status.
  std::exit(0);
}

// Waits for the first byte of the report pipe: the service has its SAP.
bool wait_until_listening(int reports) {
  pollfd ready{reports, POLLIN, 0};
  char byte = 0;
  // If the service dies before it listens, the pipe reaches its end, poll() wakes at once and
  // read() returns 0, so the result is false without the full 30 seconds.
  return poll(&ready, 1, 30000) == 1 && read(reports, &byte, 1) == 1;
}

std::optional<Report> read_report(int reports, int timeout_ms) {
  pollfd ready{reports, POLLIN, 0};
  int n;
  // A poll broken off by a signal starts again with the whole timeout. Timeout, closed pipe and
  // short record all come back as nullopt.
  do n = poll(&ready, 1, timeout_ms);
  while (n < 0 && errno == EINTR);
  Report report;
  if (n != 1 || read(reports, &report, sizeof report) != sizeof report) return std::nullopt;
  return report;
}

void sleep_ms(int ms) {
  // The nanosecond part must stay below one second, hence the split: 1500 ms becomes 1 s and
  // 500000000 ns.
  const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

std::string answer_text(const Order &order) {
  // Filled with newlines first, so the loop skips every 64th character and leaves the line break
  // there. With sequence 3, text[0] is 'd', text[63] is a newline and text[64] is 'p', since 67 %
  // 26 is 15. Neighbouring sequences give different text, which exposes answers that were mixed
  // up.
  std::string text(order.text_size, '\n');
  for (uint32_t i = 0; i < order.text_size; ++i)
    if (i % 64 != 63) text[i] = static_cast<char>('a' + (order.sequence + i) % 26);
  return text;
}

ForkedService::ForkedService(uint32_t sap, const msg_delivery_limits *limits)
    : diagnostics_(memfd_create("forked-service-stderr", MFD_CLOEXEC)) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  const pid_t parent = getpid();
  std::fflush(nullptr);  // nothing buffered may be written twice
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    service_main(sap, parent, fds[1], limits, diagnostics_);
  }
  // The parent must drop its copy of the write end, or the pipe would never report its end when
  // the service exits.
  close(fds[1]);
  reports_ = fds[0];
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  // Requests may be sent once the service has its SAP and its signal handler.
  if (!wait_until_listening(reports_)) ADD_FAILURE() << "the service did not start";
}

ForkedService::~ForkedService() {
  if (pid_ > 0) stop();
  if (reports_ >= 0) ::close(reports_);
  if (diagnostics_ >= 0) ::close(diagnostics_);
}

std::string ForkedService::diagnostics() const {
  return text_of(diagnostics_);
}

std::optional<Report> ForkedService::next_report(int timeout_ms) {
  return read_report(reports_, timeout_ms);
}

int ForkedService::stop() {
  // Nothing to stop after a failed fork or an earlier stop(); pid_ is set to -1 once the child is
  // reaped, so a reused process id is never signalled.
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  // A leak checker's pass at exit can take a while under an instrumented build.
  int status = 0;
  pid_t done = 0;
  // Polls every 10 ms for up to 120 seconds. An error from waitpid() also ends the loop and takes
  // the SIGKILL path below.
  for (int waited_ms = 0; done == 0 && waited_ms < 120000; waited_ms += 10) {
    done = waitpid(pid_, &status, WNOHANG);
    const timespec pause{0, 10 * 1000 * 1000};
    if (done == 0) nanosleep(&pause, nullptr);
  }
  if (done != pid_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    std::fputs(diagnostics().c_str(), stderr);
    return -1;
  }
  pid_ = -1;
  std::fputs(diagnostics().c_str(), stderr);
  // A service ended by a signal has no exit status and gives -1, the same as one that had to be
  // killed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ThreadedService::ThreadedService(uint32_t sap) {
  if (pipe2(reports_, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  thread_ = std::thread([this, sap] {
    if (!serve(sap, reports_[1], stopping_, false)) ADD_FAILURE() << "SAP " << sap << " taken";
  });
  if (!wait_until_listening(reports_[0])) ADD_FAILURE() << "the service did not start";
}

ThreadedService::~ThreadedService() {
  // The flag must be set before the join, or serve() would not return. The pipe is closed after
  // the join because the thread writes to it until then.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  for (const int fd : reports_)
    if (fd >= 0) close(fd);
}

std::optional<Report> ThreadedService::next_report(int timeout_ms) {
  return read_report(reports_[0], timeout_ms);
}

Requester::Requester(uint32_t sap) : handle_(msg_open(sap)), sap_(sap) {
  // A non-fatal check, because the fatal ASSERT macros return from the function and cannot be used
  // in a constructor.
  EXPECT_NE(handle_, nullptr) << "SAP " << sap << ": " << std::strerror(errno);
}

Requester::~Requester() {
  close();
}

void Requester::close() {
  msg_close(handle_);
  handle_ = nullptr;
}

int Requester::request(uint32_t service_sap, const Order &order, uint32_t reply_sap,
                       uint32_t payload_size) {
  acfg_req_payload payload{};
  // Zero stands for the default in both optional arguments: replies come to this requester's own
  // SAP, and the whole payload is sent. A smaller payload_size sends a truncated request.
  payload.reply_sap = reply_sap != 0 ? reply_sap : sap_;
  payload.cfg_type = 1;
  payload.comp_id = order.sequence;
  payload.display_type = order.text_size;
  payload.display_subtype = order.reply;
  return send(service_sap, ACFG_OPC_REQUEST, &payload,
              payload_size != 0 ? payload_size : sizeof payload);
}

int Requester::send(uint32_t sap, uint32_t opcode, const void *data, uint32_t size) {
  return msg_send(handle_, MSG_NODE_LOCAL, sap, opcode, data, size, nullptr, nullptr, nullptr);
}

Collected Requester::collect(int idle_ms, const Pace &pace) {
  acfg_rsp_reasm reasm;
  acfg_rsp_reasm_init(&reasm, 0);
  Collected collected;
  bool paused = false;
  for (;;) {
    const uint8_t *body = nullptr;
    uint32_t size = 0;
    // Asked before each receive, so a completed answer ends the loop without waiting out idle_ms.
    // The body is copied here because the pointer comes from reasm, which is cleaned up before
    // returning.
    collected.status = acfg_rsp_reasm_body_get(&reasm, &body, &size);
    if (collected.status == ACFG_OK) collected.body.assign(body, body + size);
    if (collected.status != ACFG_E_RSP_INCOMPLETE) break;
    // With pause_after 2, the pause falls between the second accepted chunk and the next receive.
    // The flag keeps it to one pause, since a refused chunk leaves the count at 2.
    if (!paused && pace.pause_after != 0 && collected.chunks == pace.pause_after) {
      paused = true;
      sleep_ms(pace.pause_ms);
    }
    if (pace.chunk_ms != 0) sleep_ms(pace.chunk_ms);
    msg_t *msg = msg_recv(handle_, idle_ms);
    // Silence for idle_ms ends the collection with the status still ACFG_E_RSP_INCOMPLETE; chunks
    // and refusals tell how far it got.
    if (msg == nullptr) break;
    msg_given_up notice;
    if (msg_given_up_get(msg, &notice) == 0) {
      collected.given_up = notice;
      msg_free(msg);
      break;
    }
    // A refused message is recorded and the loop goes on, so a stray one does not end the
    // collection.
    const uint32_t taken = acfg_rsp_reasm_chunk_add(&reasm, msg_opcode_get(msg),
                                                    msg_payload_get(msg), msg_payload_size(msg));
    if (taken == ACFG_OK)
      ++collected.chunks;
    else
      collected.refusals.push_back(taken);
    msg_free(msg);
  }
  acfg_rsp_reasm_cleanup(&reasm);
  return collected;
}

void expect_answer(const Collected &collected, const Order &order) {
  ASSERT_EQ(collected.status, ACFG_OK) << acfg_status_str(collected.status);
  acfg_rsp_decoded *decoded = nullptr;
  uint32_t fault_offset = 0;
  ASSERT_EQ(
      acfg_rsp_body_decode(collected.body.data(), static_cast<uint32_t>(collected.body.size()),
                           &decoded, &fault_offset),
      ACFG_OK)
      << "at body offset " << fault_offset;
  // Takes ownership right after the decode succeeded, since the ASSERT below returns early on
  // failure.
  const std::unique_ptr<acfg_rsp_decoded, decltype(&acfg_rsp_decoded_cleanup)> owner(
      decoded, &acfg_rsp_decoded_cleanup);
  EXPECT_EQ(decoded->status, order.sequence);
  // An order with text size 0 is answered with a status and no element, matching the generator.
  ASSERT_EQ(decoded->elem_count, order.text_size != 0 ? 1u : 0u);
  if (order.text_size == 0) return;
  const acfg_rsp_elem &elem = decoded->elems[0];
  EXPECT_EQ(elem.uuid, kAnswerUuid);
  EXPECT_EQ(elem.elem_id, kAnswerElemId);
  EXPECT_EQ(std::string(elem.text, elem.text_len), answer_text(order));
}

}  // namespace acfg_test

// The service's generator: the program exports it, and the library finds it when loaded.
extern "C" __attribute__((visibility("default"))) int32_t acfgcb_cfg_gen(msg_handle_t *handle,
                                                                         msg_t *msg,
                                                                         uintptr_t ctx) {
  using namespace acfg_test;
  auto &state = *reinterpret_cast<ServiceState *>(ctx);
  const Order order = order_of(msg);
  // The report keeps its fresh values here, and an armed fault stays armed for the next request
  // that gets as far as responding.
  if (order.reply == Order::kSilent) return 0;
  if (order.reply == Order::kLate) sleep_ms(kLateMs);

  acfg_service_info *hdl = nullptr;
  acfg_hdl_init(&hdl);
  state.report.responded = 1;
  if (hdl == nullptr) {
    state.report.respond_status = ACFG_E_NOMEM;
    return 0;
  }
  acfg_set_response_status(hdl, order.sequence);
  if (order.text_size != 0) {
    acfg_elem_add(hdl, kAnswerUuid, kAnswerElemId, 0);
    acfg_elem_str_add(hdl, kAnswerElemId, answer_text(order).c_str());
  }
  // Set just before responding, and cleared and disarmed right after, so one arming message
  // affects one response.
  if (state.fault) msg_send_fault_set(handle, state.fault->after, state.fault->error);
  state.report.respond_status = acfg_respond(hdl, handle, msg);
  // On ACFG_E_NOMEM the handle is still the generator's to clean up; after any other result it is
  // not touched again here.
  if (state.report.respond_status == ACFG_E_NOMEM) acfg_service_info_cleanup(hdl);
  msg_send_fault_clear(handle);
  state.fault.reset();
  return 0;
}
