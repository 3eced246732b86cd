// acfgctl as installed and as an operator types it, asking forked services over the real
// transport while it is stopped, starved of CPU, or one of a hundred answering at once:
// every answer arrives whole. When an answer is given up, acfgctl says which side gave up
// and why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acfg/respond.h"
#include "reliability/forked_service.h"

namespace acfg_test {
namespace {

namespace fs = std::filesystem;

const std::string kAcfgctl = ACFG_INSTALLED "/bin/acfgctl";
constexpr uint32_t kServiceSap = 4600;
constexpr uint32_t kFirstOfHundred = 4700;
constexpr uint32_t kLargeAnswer = 32 * ACFG_RSP_CHUNK_MAX - 38400;  // 1.6 MB, 32 chunks
// acfgctl's --timeout where the case is whether answers come whole, not how soon: long
// enough for services slowed down by a memory checker.
constexpr int kPatientMs = 300000;

void sleep_ms(int ms) {
  const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

std::string slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
  int exit = -1;
  std::string out, err;
};

// acfgctl started with its arguments, at nice 19 or not, its output (or /dev/null) and
// its errors going to files of the test.
struct How {
  bool at_nice_19 = false;
  bool output_kept = true;
};

class Acfgctl {
 public:
  explicit Acfgctl(std::vector<std::string> args, How how = {}) {
    static int runs = 0;
    const fs::path dir = fs::temp_directory_path();
    out_ = dir / ("acfgctl-delivery-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    err_ = out_.string() + ".err";
    args.insert(args.begin(), kAcfgctl);
    if (how.at_nice_19) args.insert(args.begin(), {"nice", "-n", "19"});
    const std::string out_path = how.output_kept ? out_.string() : "/dev/null";
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // stopped or not, it ends with the test
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      std::vector<char *> argv;
      for (std::string &a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Acfgctl() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove(out_);
    fs::remove(err_);
  }
  Acfgctl(const Acfgctl &) = delete;
  Acfgctl &operator=(const Acfgctl &) = delete;

  pid_t pid() const { return pid_; }

  Outcome wait() {
    int status = 0;
    Outcome outcome;
    if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) outcome.exit = WEXITSTATUS(status);
    pid_ = -1;
    outcome.out = slurp(out_);
    outcome.err = slurp(err_);
    return outcome;
  }

 private:
  pid_t pid_ = -1;
  fs::path out_, err_;
};

// Asking one service for order. The order's sequence is the answer's status: acfgctl's
// orders keep it 0.
std::vector<std::string> asking(uint32_t sap, const Order &order, int timeout_ms = 30000) {
  return {"show-run",
          "--sap",
          std::to_string(sap),
          "--display-type",
          std::to_string(order.text_size),
          "--display-subtype",
          std::to_string(order.reply),
          "--comp-id",
          std::to_string(order.sequence),
          "--timeout",
          std::to_string(timeout_ms)};
}

// Whether the process waits in poll(), as acfgctl does only once its requests are out.
bool waits_in_poll(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return syscall >> number && (number == SYS_poll || number == SYS_ppoll);
}

// Waits until acfgctl has sent its request and waits for the answer: a service asked for
// a late answer (Order::kLate) has not begun it yet.
void wait_for_request(const Acfgctl &acfgctl) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!waits_in_poll(acfgctl.pid())) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "acfgctl never waited for an answer";
    usleep(200);
  }
}

// Stops acfgctl right after its request. Stopped any earlier, acfgctl could hold the lock
// of the transport's directory, which every process binding a socket there would then
// wait for.
void stop_after_request(const Acfgctl &acfgctl) {
  wait_for_request(acfgctl);
  kill(acfgctl.pid(), SIGSTOP);
}

// The answer's text, as acfgctl prints it.
void expect_printed(const Outcome &outcome, const Order &order) {
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  EXPECT_NE(outcome.out.find(answer_text(order)), std::string::npos)
      << outcome.out.size() << " bytes printed";
}

// Thirty acfgctl, each stopped for 500 ms right after its request while its own service
// answers, all stopped at once.
TEST(AcfgctlDelivery, StoppedRightAfterItsRequestItStillGetsWholeAnswers) {
  constexpr int kRuns = 30;
  constexpr uint32_t kFirstService = 4610;
  const Order order{0, kLargeAnswer, Order::kLate};
  std::vector<std::unique_ptr<ForkedService>> services;
  for (int i = 0; i < kRuns; ++i)
    services.push_back(std::make_unique<ForkedService>(kFirstService + i));
  std::vector<std::unique_ptr<Acfgctl>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<Acfgctl>(asking(kFirstService + i, order, kPatientMs)));
    stop_after_request(*runs.back());
  }
  sleep_ms(500);
  for (const auto &run : runs) kill(run->pid(), SIGCONT);
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    expect_printed(runs[i]->wait(), order);
    EXPECT_EQ(services[i]->next_report()->respond_status, ACFG_OK);
  }
}

// Sixty acfgctl at nice 19 whose answers come while a process spins on every CPU.
TEST(AcfgctlDelivery, AtNice19BesideBusyCpusItGetsWholeAnswers) {
  constexpr int kRuns = 60;
  ForkedService service(kServiceSap);
  const Order order{0, kLargeAnswer, Order::kLate};
  std::vector<std::unique_ptr<Acfgctl>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<Acfgctl>(asking(kServiceSap, order, kPatientMs), How{true}));
    wait_for_request(*runs.back());
  }
  std::vector<pid_t> spinners;
  for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) {
    const pid_t child = fork();
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      volatile unsigned long spins = 0;  // the CPU's work until the spinner is killed
      for (;;) spins = spins + 1;
    }
    spinners.push_back(child);
  }
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    expect_printed(runs[i]->wait(), order);
    EXPECT_EQ(service.next_report()->respond_status, ACFG_OK);
  }
  for (const pid_t child : spinners) kill(child, SIGKILL);
  for (const pid_t child : spinners) waitpid(child, nullptr, 0);
}

// A hundred services of 400 KB each, asked together ten times at one number of jobs.
class HundredServices : public testing::TestWithParam<const char *> {};

TEST_P(HundredServices, AnswerWholeInEveryRun) {
  constexpr int kServices = 100;
  std::vector<std::unique_ptr<ForkedService>> services;
  std::string saps;
  for (int i = 0; i < kServices; ++i) {
    services.push_back(std::make_unique<ForkedService>(kFirstOfHundred + i));
    saps += (i == 0 ? "" : ",") + std::to_string(kFirstOfHundred + i);
  }
  for (int run = 1; run <= 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Acfgctl acfgctl({"show-run", "--sap", saps, "--jobs", GetParam(), "--display-type", "400000",
                     "--timeout", "60000"},
                    How{false, false});
    const Outcome outcome = acfgctl.wait();
    EXPECT_EQ(outcome.exit, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("100 services asked: 100 answered, 0 absent, 0 timed out, 0 failed"),
              std::string::npos)
        << outcome.err;
    for (auto &service : services) EXPECT_EQ(service->next_report()->respond_status, ACFG_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, HundredServices, testing::Values("1", "16", "64"));

// Which side gave up, and why, in acfgctl's words and exit code.
TEST(AcfgctlDelivery, SaysWhichSideGaveUpAndWhy) {
  struct Case {
    const char *what;
    msg_delivery_limits limits;
    Order order;
    int timeout_ms;  // acfgctl's
    int stopped_ms;  // right after the request; 0: not stopped
    int exit;
    std::vector<std::string> said;
  } cases[] = {
      {"the service, for nothing read",
       {8u << 20, 16u << 20, 300, 200},
       {0, kLargeAnswer, Order::kLate},
       30000,
       1000,
       4,
       {"acfgctl: service " + std::to_string(kServiceSap) + " gave up its answer after ",
        " bytes: acfgctl read nothing of it for "}},
      {"the service, for its bound",
       {512u << 10, 16u << 20, 10000, 200},
       {0, kLargeAnswer, Order::kLate},
       30000,
       300,
       7,
       {"acfgctl: service " + std::to_string(kServiceSap) + " gave up its answer after ",
        " bytes: more of it would have waited for acfgctl than the service keeps for one "
        "requester\n"}},
      {"acfgctl, at its timeout",
       {8u << 20, 16u << 20, 10000, 200},
       {0, 100, Order::kSilent},
       300,
       0,
       4,
       {"acfgctl: gave up waiting for service " + std::to_string(kServiceSap) +
        " after 300 ms (--timeout): 0 bytes of its answer had come\n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ForkedService service(kServiceSap, &c.limits);
    Acfgctl acfgctl(asking(kServiceSap, c.order, c.timeout_ms));
    if (c.stopped_ms != 0) {
      stop_after_request(acfgctl);
      sleep_ms(c.stopped_ms);
      kill(acfgctl.pid(), SIGCONT);
    }
    const Outcome outcome = acfgctl.wait();
    EXPECT_EQ(outcome.exit, c.exit) << outcome.err;
    for (const std::string &words : c.said)
      EXPECT_NE(outcome.err.find(words), std::string::npos) << outcome.err;
  }
}

}  // namespace
}  // namespace acfg_test
