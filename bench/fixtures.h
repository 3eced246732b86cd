// What the phase and ratio benchmarks share: the responding side's handle and request,
// and the encoded body of a workload.
#ifndef ACFG_BENCH_FIXTURES_H
#define ACFG_BENCH_FIXTURES_H

#include <cstdint>
#include <vector>

#include "platform/msg.h"
#include "workload.h"

namespace acfg_bench {

// The handle that discarded and captured responses go out on, and a request to answer.
msg_handle_t *local_handle();
const msg_t *local_request();

// The response body of the tree, as acfg_respond() would send it (status 0).
std::vector<uint8_t> body_of(acfg_service_info *hdl);

// Size and encoding passes into body, which holds 8 + bound bytes.
void passes_run(acfg_service_info *hdl, uint8_t *body);

// The chunk payloads that acfg_respond() sends for a fresh tree of the workload.
std::vector<std::vector<uint8_t>> chunks_of(const Workload &w, TreeKind kind = TreeKind::kFull);

// Reassembles and decodes the chunks; the status of the first step that failed, or 0.
uint32_t receive_run(const std::vector<std::vector<uint8_t>> &chunks);

}  // namespace acfg_bench

#endif
