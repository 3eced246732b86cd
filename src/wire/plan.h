// The plan of an encoding: what the size pass over a tree found, kept flat so that the
// encoding pass of the same tree writes the records from it without walking the tree again.
//
// The size pass has to visit every block of the tree: each element, its text, its
// dependencies, its three tables and every entry's key and value, spread over the heap.
// The encoding pass needs the same addresses and lengths again, and once more waits on
// every block. So the size pass of a tree of more than one bare element writes, in the
// thread's plan room (elem/reuse_cache.h), the records it counts: the small ones (element
// headers, dependencies, interface indexes, key ids) whole, as the array will hold them,
// and of each other one its type, its length and the address of its value. The encoding
// pass copies the small records in runs and each other value from its address, reading the
// plan in order and nothing of the tree but the characters it copies.
//
// The plan is only as good as the tree it was made from, which the passes' contract keeps
// still between the two passes (acfg/encode.h). Everything that may change a tree forgets
// it (elem/reuse_cache.h); so do tracing, which the walkers' traces need, and the encoding
// pass itself, which uses it once. It is not used on a platform whose records are laid out
// otherwise (record.h), nor for an array that could refuse one of its records.
//
// The plan room, from its start (32-bit words in host order, addresses as the platform
// has them, every item aligned to 4 bytes):
//   PlanHead                     the bytes the written records take, and the items' end
//   items, one after another:
//     kRun,   n                  then n bytes: records exactly as the array holds them
//     kValue | type << 8, length then the address of the value's length bytes
//     kFault | fault << 8, 0     a message entry left out, to be reported
#ifndef ACFG_SRC_WIRE_PLAN_H
#define ACFG_SRC_WIRE_PLAN_H

#include <cstddef>
#include <cstdint>

#include "acfg/elem.h"
#include "elem/reuse_cache.h"
#include "wire/sinks.h"

namespace acfg::wire {

// The size pass of a tree of more than one element, or one with table entries, on a
// platform of the drawn layout: the bound, with the plan left in c's plan room and marked
// for hdl (none when the room cannot grow).
uint32_t plan_size(acfg_service_info *hdl, reuse::Cache &c);

// The encoding pass from the plan of hdl, into array with the given capacity: true when
// it wrote the records; false, with nothing written, when there is no plan of hdl or the
// array could refuse a record, and the caller encodes from the tree. The plan is forgotten
// either way.
bool plan_encode(const acfg_service_info *hdl, void *array, uint32_t capacity);

}  // namespace acfg::wire

#endif
