/*
 * Drives all requests from one loop over one endpoint: fill the free places with new requests,
 * wait for a message until the earliest deadline, give it to the service in flight under that
 * sender's SAP, then expire what is overdue. A service leaves in_flight_ before finish() records
 * its outcome, and one whose request could not be sent never enters it. Decoding comes after the
 * loop and can still turn an answered reply into a failed one.
 */
#include "gather.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "acfg/request.h"
#include "given_up.h"
#include "output.h"
#include "stream.h"

namespace acfgctl {
namespace {

using Clock = std::chrono::steady_clock;

std::string service_name(uint32_t sap) {
  return "service " + std::to_string(sap);
}

// A service whose request is out and whose answer is not yet complete.
struct InFlight {
  std::size_t index;  // into the replies
  Clock::time_point deadline;
  std::unique_ptr<ChunkStream> stream = std::make_unique<ChunkStream>();
};

class Gathering {
 public:
  Gathering(Endpoint &endpoint, std::span<const uint32_t> saps, const Filters &filters,
            const GatherOptions &options, const ProgressReport &report)
      : endpoint_(endpoint), filters_(filters), options_(options), report_(report) {
    // A repeated SAP keeps its first place: 600, 601, 600 asks 600 and then 601. Answers are told
    // apart by SAP alone, so two requests to one service could not be. replies_ keeps its size
    // from here on, so references into it stay valid.
    for (uint32_t sap : saps)
      if (std::none_of(replies_.begin(), replies_.end(),
                       [&](const Reply &r) { return r.sap == sap; }))
        replies_.emplace_back().sap = sap;
    progress_.asked = replies_.size();
  }

  std::vector<Reply> run() {
    std::size_t next = 0;
    while (next < replies_.size() || !in_flight_.empty()) {
      // Needs options_.jobs to be at least 1: with 0 nothing would start and the outer loop would
      // not end.
      while (next < replies_.size() && in_flight_.size() < std::size_t(options_.jobs))
        start(next++);
      // Reached when the last requests could not be sent. With nothing in flight there is no
      // deadline to wait for.
      if (in_flight_.empty()) continue;
      Message message = endpoint_.receive(wait_ms());
      if (message) take(*message);
      // Runs after a message as well as after a wait that brought none, so that steady traffic
      // from one service cannot hold off another's deadline. Coming after take(), it lets a
      // message that completes an answer count even if the deadline has just passed.
      expire(Clock::now());
    }
    if (options_.decode) decode_all();
    return std::move(replies_);
  }

 private:
  void start(std::size_t index) {
    Reply &reply = replies_[index];
    try {
      endpoint_.send_request(reply.sap, filters_);
    } catch (const Failure &failure) {
      finish(reply, failure.exit == Exit::no_service ? Reply::State::absent : Reply::State::failed,
             failure);
      return;
    }
    auto flight = std::make_unique<InFlight>();
    flight->index = index;
    // Set once and not extended by later chunks, so it bounds the whole answer.
    flight->deadline = Clock::now() + std::chrono::milliseconds(options_.timeout_ms);
    in_flight_.emplace(reply.sap, std::move(flight));
    report();
  }

  // Until the earliest deadline, rounded up so that it has passed on waking.
  int wait_ms() const {
    Clock::time_point earliest = Clock::time_point::max();
    for (const auto &[sap, flight] : in_flight_) earliest = std::min(earliest, flight->deadline);
    auto left = earliest - Clock::now();
    // With 0.2 ms left this waits 1 ms; rounding down would give 0 and keep the loop spinning
    // until the deadline.
    return left <= Clock::duration::zero()
               ? 0
               : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
  }

  void take(const msg_t &message) {
    auto found = in_flight_.find(msg_sender_sap_get(&message));
    if (found == in_flight_.end()) return;
    InFlight &flight = *found->second;
    Reply &reply = replies_[flight.index];
    msg_given_up notice;
    if (msg_given_up_get(&message, &notice) == 0) {
      const Failure failure = given_up_failure(reply.sap, notice, reply.received);
      in_flight_.erase(found);
      finish(reply, failure.exit == Exit::timeout ? Reply::State::timed_out : Reply::State::failed,
             failure);
      return;
    }
    if (msg_opcode_get(&message) != ACFG_OPC_RESPONSE) return;
    const auto *payload = static_cast<const uint8_t *>(msg_payload_get(&message));
    std::span<const uint8_t> chunk(payload, payload ? msg_payload_size(&message) : 0);
    Reply::State state = Reply::State::answered;
    std::optional<Failure> failed;
    try {
      // Counted before add() can refuse the chunk, so the bytes of a refused chunk are in the
      // totals too.
      reply.received += chunk.size();
      progress_.bytes += chunk.size();
      flight.stream->add(chunk);
      if (!flight.stream->complete()) {
        report();
        return;
      }
      // Must be moved out before the erase below, which destroys the flight that owns the stream.
      reply.stream = std::move(flight.stream);
      ++progress_.answered;
    } catch (const Failure &failure) {
      state = Reply::State::failed;
      failed = Failure(failure.exit, service_name(reply.sap) + ": " + failure.what());
    }
    // Ends the life of flight, but not of reply, which lies in replies_. Erasing before finish()
    // keeps this service out of the awaited list that finish() reports.
    in_flight_.erase(found);
    finish(reply, state, std::move(failed));
  }

  // Decoding waits until every answer is in: a large body takes a while to decode, and
  // meanwhile the services still sending would find no room at this endpoint. Each body
  // goes once it is decoded, so that the answers are held about once throughout.
  void decode_all() {
    for (Reply &reply : replies_) {
      if (reply.state != Reply::State::answered) continue;
      const std::unique_ptr<ChunkStream> stream = std::move(reply.stream);
      try {
        reply.response = decode_stream(*stream);
      } catch (const Failure &failure) {
        reply.state = Reply::State::failed;
        reply.failure = Failure(failure.exit, service_name(reply.sap) + ": " + failure.what());
      }
    }
  }

  void expire(Clock::time_point now) {
    for (auto it = in_flight_.begin(); it != in_flight_.end();) {
      if (it->second->deadline > now) {
        ++it;
        continue;
      }
      Reply &reply = replies_[it->second->index];
      it = in_flight_.erase(it);
      finish(reply, Reply::State::timed_out,
             Failure(Exit::timeout, "gave up waiting for " + service_name(reply.sap) + " after " +
                                        std::to_string(options_.timeout_ms) +
                                        " ms (--timeout): " + counted(reply.received, "byte") +
                                        " of its answer had come"));
    }
  }

  void finish(Reply &reply, Reply::State state, std::optional<Failure> failure) {
    reply.state = state;
    reply.failure = std::move(failure);
    ++progress_.finished;
    report();
  }

  // The counts, and the services whose requests are out and whose answers are not in.
  void report() {
    if (!report_) return;
    // Rebuilt for each report from the map, whose order makes the list ascend by SAP.
    progress_.awaited.clear();
    for (const auto &[sap, flight] : in_flight_) progress_.awaited.push_back(sap);
    report_(progress_);
  }

  Endpoint &endpoint_;
  const Filters &filters_;
  GatherOptions options_;
  const ProgressReport &report_;
  std::vector<Reply> replies_;
  std::map<uint32_t, std::unique_ptr<InFlight>> in_flight_;
  Progress progress_;
};

}  // namespace

std::vector<Reply> gather(Endpoint &endpoint, std::span<const uint32_t> saps,
                          const Filters &filters, const GatherOptions &options,
                          const ProgressReport &report) {
  return Gathering(endpoint, saps, filters, options, report).run();
}

std::string summary(std::span<const Reply> replies) {
  // Indexed by the state's number, so ServiceState must number answered, absent, timed out and
  // failed from 0 to 3, in the order printed below.
  std::size_t counts[4] = {};
  uint64_t bytes = 0;
  for (const Reply &reply : replies) {
    ++counts[static_cast<int>(reply.state)];
    bytes += reply.received;
  }
  return counted(replies.size(), "service") + " asked: " + std::to_string(counts[0]) +
         " answered, " + std::to_string(counts[1]) + " absent, " + std::to_string(counts[2]) +
         " timed out, " + std::to_string(counts[3]) + " failed; " + counted(bytes, "byte") +
         " received";
}

}  // namespace acfgctl
