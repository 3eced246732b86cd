// The protocol-buffer form of an element tree, for the encoding baseline.
#ifndef ACFG_BENCH_PROTO_BODY_H
#define ACFG_BENCH_PROTO_BODY_H

#include "acfg/elem.h"
#include "body.pb.h"

namespace acfg_bench {

// Fills body with the data of the tree, in the order the response body carries it.
void proto_from_tree(const acfg_service_info *hdl, pb::Body *body);

}  // namespace acfg_bench

#endif
