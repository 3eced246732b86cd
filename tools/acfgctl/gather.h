// Asking several services at once: a bounded number of requests out at a time, each
// service under its own deadline, and all answers collected on one endpoint, told apart
// by their sender. A switch's whole configuration then takes about as long as its slowest
// service, not the sum of them all.
#ifndef ACFGCTL_GATHER_H
#define ACFGCTL_GATHER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "failure.h"
#include "model.h"
#include "outcome.h"
#include "stream.h"
#include "transport.h"

namespace acfgctl {

// What became of one service asked. Each answer is held once: reassembled as it arrives,
// then either kept so (stream) or decoded, after which only the decoded answer is kept.
struct Reply {
  using State = ServiceState;
  uint32_t sap = 0;
  State state = State::failed;
  uint64_t received = 0;                // stream bytes that arrived, complete or not
  std::unique_ptr<ChunkStream> stream;  // answered, gathered without decoding
  std::optional<Response> response;     // answered and decoded
  std::optional<Failure> failure;       // otherwise: why, with the exit code of that failure
};

struct GatherOptions {
  int jobs = 16;          // requests out at a time
  int timeout_ms = 5000;  // for each service's whole answer, from its request
  bool decode = true;     // decode the answers, once all are in; without, a whole stream
                          // is an answer
};

// Counts while the services answer, for a progress line.
struct Progress {
  std::size_t asked = 0;     // services to ask in all
  std::size_t finished = 0;  // answered, absent, timed out or failed
  std::size_t answered = 0;
  uint64_t bytes = 0;             // stream bytes received so far
  std::vector<uint32_t> awaited;  // services asked whose answer is not in, by SAP
};

using ProgressReport = std::function<void(const Progress &)>;

// Asks every service of saps, each once, and returns their replies in the order of saps.
// A service that is not listening is absent; one whose answer is not complete within
// its time, or that gave its answer up because acfgctl read nothing of it for too long,
// is timed out; one whose answer is refused by the reassembly or the decoder, that gave
// it up for another cause (msg_given_up), or whose request cannot be sent, has failed.
// Messages of other senders or opcodes, and late ones of services already done with, are
// dropped. Throws Failure(Exit::transport)
// only when the endpoint itself can no longer receive.
std::vector<Reply> gather(Endpoint &endpoint, std::span<const uint32_t> saps,
                          const Filters &filters, const GatherOptions &options,
                          const ProgressReport &report = {});

// "31 services asked: 2 answered, 28 absent, 1 timed out, 0 failed; 483120 bytes received"
std::string summary(std::span<const Reply> replies);

}  // namespace acfgctl

#endif
