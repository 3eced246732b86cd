// A service in a process of its own and a requester that talks to it, for tests of the
// road between the two over the real transport.
//
// The service process opens its SAP, starts the library and hands every message it
// receives to acfg_process_msg(), as a service does; the generator of the test program
// (forked_service.cc) answers. For each message it has handled, the service writes one
// Report to a pipe: the test reads it to know that the service is done with the message
// and what came of it; a first byte says that it is listening. It stops on SIGTERM and exits with
// status 0 after a clean run, so that a leak checker's verdict at its exit reaches the test as its
// exit status.
#ifndef ACFG_TESTS_RELIABILITY_FORKED_SERVICE_H
#define ACFG_TESTS_RELIABILITY_FORKED_SERVICE_H

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/msg.h"

namespace acfg_test {

using Bytes = std::vector<uint8_t>;

// What a request asks of the generator, in fields that the library hands through unread:
//   comp_id          the request's sequence number, answered as the response status;
//   display_type     the number of text bytes of the answer's one element; with 0 the
//                    answer has no element (a body of 8 bytes);
//   display_subtype  a Reply: kLate answers kLateMs after the request, as a busy service
//                    does.
struct Order {
  uint32_t sequence;
  uint32_t text_size;
  enum Reply : uint32_t { kAnswer = 0, kSilent = 1, kLate = 2 } reply = kAnswer;
};
constexpr int kLateMs = 100;

// Messages of the service's own business, which the library leaves to it.
constexpr uint32_t kOpcArmSendFault = 9001;  // payload {after, error}: see below
constexpr uint32_t kOpcServiceOwn = 9002;    // any payload; only reported

// kOpcArmSendFault: the answer to the next generation request fails to send after `after`
// chunks with error number `error` (msg_send_fault_set); later answers send normally.
struct SendFault {
  uint32_t after;
  int32_t error;
};

// One handled message.
struct Report {
  int32_t process_result;   // what acfg_process_msg returned
  int32_t responded;        // 1 when the generator called acfg_respond
  uint32_t respond_status;  // what acfg_respond returned
  uint32_t sequence;        // the order's, for a generation request
};

// The text that the generator sends for an order, and the requester expects.
std::string answer_text(const Order &order);

class ForkedService {
 public:
  // With limits, the service sends under those delivery limits (msg_delivery_limits_set).
  explicit ForkedService(uint32_t sap, const msg_delivery_limits *limits = nullptr);
  ~ForkedService();
  ForkedService(const ForkedService &) = delete;
  ForkedService &operator=(const ForkedService &) = delete;

  pid_t pid() const { return pid_; }
  // The next report, or none when the service sends none within timeout_ms.
  std::optional<Report> next_report(int timeout_ms = 30000);
  // Stops the service and returns its exit status (0 after a clean run), or -1 when it had
  // to be killed. What it wrote to its standard error is then copied to the test's.
  int stop();
  // What the service has written to its standard error so far.
  std::string diagnostics() const;

 private:
  pid_t pid_ = -1;
  int reports_ = -1;      // read end of the report pipe
  int diagnostics_ = -1;  // the file that the service's standard error goes to
};

// The same service on a thread of this process, with a handle of its own; it stops when
// the object ends. It leaves acfg_srv_init, which sets process-wide state, to the program
// (the library's debug element is set before the threads start).
class ThreadedService {
 public:
  explicit ThreadedService(uint32_t sap);
  ~ThreadedService();
  ThreadedService(const ThreadedService &) = delete;
  ThreadedService &operator=(const ThreadedService &) = delete;

  std::optional<Report> next_report(int timeout_ms = 30000);

 private:
  std::atomic<bool> stopping_{false};
  int reports_[2] = {-1, -1};
  std::thread thread_;
};

// What a requester put together from the messages it received.
struct Collected {
  uint32_t status = 0;  // acfg_rsp_reasm_body_get's verdict: 0, ACFG_E_RSP_INCOMPLETE, ...
  Bytes body;           // when status is 0
  uint32_t chunks = 0;  // chunks taken into the stream
  std::vector<uint32_t> refusals;        // statuses of the messages that the stream refused
  std::optional<msg_given_up> given_up;  // the transport's notice that ended the answer
};

// How a requester reads: it pauses pause_ms once it has taken pause_after chunks (0: never),
// and waits chunk_ms before each chunk it takes.
struct Pace {
  uint32_t pause_after = 0;
  int pause_ms = 0;
  int chunk_ms = 0;
};

class Requester {
 public:
  explicit Requester(uint32_t sap);
  ~Requester();
  Requester(const Requester &) = delete;
  Requester &operator=(const Requester &) = delete;

  msg_handle_t *handle() const { return handle_; }
  // Closes the handle: the requester is gone.
  void close();
  // Sends a generation request for order to service_sap, naming reply_sap (0: this
  // requester's own SAP), cut to payload_size bytes (0: the whole fixed part). Returns
  // msg_send's result.
  int request(uint32_t service_sap, const Order &order, uint32_t reply_sap = 0,
              uint32_t payload_size = 0);
  int send(uint32_t sap, uint32_t opcode, const void *data, uint32_t size);
  // Feeds every message that arrives to one reassembly, at the given pace, until the body
  // is complete, the stream has failed, a notice of messages given up has come, or no
  // message has come for idle_ms.
  Collected collect(int idle_ms, const Pace &pace = {});

 private:
  msg_handle_t *handle_;
  uint32_t sap_;
};

// Checks that collected is the complete answer to order: the status word is its sequence
// number, and the text is answer_text(order) in one element, or there is no element.
void expect_answer(const Collected &collected, const Order &order);

}  // namespace acfg_test

#endif
