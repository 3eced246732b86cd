// What the end-to-end tests and their checkpoint peer program agree on.
#ifndef ACFG_TESTS_CHKPT_PEER_H
#define ACFG_TESTS_CHKPT_PEER_H

#include <cstdint>

namespace chkpt_peer {

// Opcodes of the peer's own messages: "bound and ready", sent once to the client's SAP,
// and "stop", which the peer answers with a csm response before it exits.
constexpr uint32_t kReady = 0x7E01;
constexpr uint32_t kStop = 0x7E02;

// Ids the peer gives to new checkpoints, in order.
constexpr uint32_t kFirstId = 42;

// The peer's statuses besides 0.
constexpr uint32_t kNoSuchCheckpoint = 0x51;
constexpr uint32_t kCheckpointExists = 0x52;

// Exit statuses of the peer program besides 0: bad usage or no transport, a request it
// cannot decode, no request for kIdleMs.
constexpr int kExitSetUp = 1;
constexpr int kExitBadRequest = 2;
constexpr int kExitIdle = 3;

// How long the peer waits for the next request before it gives up.
constexpr int kIdleMs = 10000;

}  // namespace chkpt_peer

#endif
