// Seeded workloads of the benchmarks, and the two ways of building their trees.
//
// A workload is a list of steps, each one call a generator makes while it builds its
// answer: add an element, add a line, add a dependency, a key or key string, per-interface
// text, an SNMP key, a rendered command tree. The steps and their texts are made once,
// from a fixed seed, so that every run builds the same trees and the timed part is only
// the building. A step list replays into either of two sinks:
//   LibrarySink  the library's own operations (acfg/elem.h, snmp.h, render.h);
//   DirectSink   the same GLib appends and lookups on the same records, done in place
//                without the library: the baseline of building.
// Both give byte-identical response bodies; tree_direct() checks that before it is used.
// The library's sink builds either kind of tree (TreeKind): one under the full record
// contract, whose tables a generator may also fill itself, or one whose storage the
// library owns (acfg/elem.h).
#ifndef ACFG_BENCH_WORKLOAD_H
#define ACFG_BENCH_WORKLOAD_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acfg/elem.h"

namespace acfg_bench {

enum class Op : uint8_t {
  kElem,              // acfg_elem_add(uuid, elem_id, arg)
  kLine,              // acfg_external_elem_str_add_indent(uuid, elem_id, text, level)
  kDep,               // acfg_external_elem_dependency_add(uuid, elem_id, arg, arg2)
  kCondDep,           // acfg_elem_conditional_dependency_add(elem_id, arg, arg2)
  kIntfDep,           // acfg_elem_intf_dependency_add(elem_id, arg)
  kVlanKey,           // acfg_elem_vlan_key_add_indent(elem_id, arg)
  kVlanKeyStr,        // acfg_elem_vlan_key_str_add_indent(elem_id, arg, text, level)
  kVlanConfigKeyStr,  // acfg_elem_vlan_config_key_str_add_indent(elem_id, arg, text, level)
  kIfindexText,       // acfg_elem_ifindex_str_add_indent(elem_id, arg, text, level)
  kSnmpTrap,          // acfg_snmp_trap_config_str_add(text)
  kGroupKey,          // acfg_elem_group_config_str_add(uuid, elem_id, arg, text)
  kCommand,           // cli_tx_cmd_add on the pending command handle (level = depth, text)
  kRender,            // acfg_elem_tlv_add_indent(elem_id, pending handle, option 0)
};

struct Step {
  Op op;
  uint32_t level;
  uint32_t uuid;
  uint32_t elem_id;
  uint32_t arg;
  uint32_t arg2;
  const char *text;
};

struct Workload {
  std::string name;
  std::vector<Step> steps;
  uint32_t elements = 0;    // elements the tree holds
  uint32_t lines = 0;       // text pieces added (lines, key strings, per-interface texts)
  uint64_t text_bytes = 0;  // bytes of those texts, indentation not counted
  bool direct_ok = true;    // every step has a DirectSink form (rendering has none)

  Workload() = default;
  Workload(const Workload &) = delete;
  Workload &operator=(const Workload &) = delete;
  Workload(Workload &&) = default;
  Workload &operator=(Workload &&) = default;

  // Keeps a text for the life of the workload; steps point at it.
  const char *keep(std::string text);

 private:
  std::vector<std::unique_ptr<std::string>> texts_;
};

// ---- The workloads -------------------------------------------------------------------

// One element holding one line: the fixed cost of an answer.
Workload one_element();
// An element per interface: an interface dependency, the "interface" line and
// lines_each - 1 lines below it of about line_bytes bytes each.
Workload interfaces(uint32_t count, uint32_t lines_each, uint32_t line_bytes);
// The VLAN manager's element: a key, a name line and a VLAN configuration section for
// each VLAN from 1 to count.
Workload vlans(uint32_t count);
// count elements with one line and three dependencies each (an interface, an element
// added before, a conditional one on another component).
Workload dependencies(uint32_t count);
// SNMP trap keys and group keys spread over groups elements.
Workload snmp(uint32_t traps, uint32_t group_keys, uint32_t groups);
// count elements each rendered from a command tree of commands commands.
Workload rendered(uint32_t count, uint32_t commands);

// Every workload of the phase and ratio benchmarks, in report order.
std::vector<Workload> standard_workloads();

// ---- Building ------------------------------------------------------------------------

enum class TreeKind { kFull, kOwned };

// The kinds of tree this build of the library makes, kFull first.
const std::vector<TreeKind> &tree_kinds();

// What the benchmarks of a tree of the kind append to the workload's name: "" or "_owned".
const char *tree_kind_suffix(TreeKind kind);

// The tree built through the library's operations, of the given kind; aborts on a failed
// step, since a benchmark of a failing build would measure nothing worth having.
acfg_service_info *tree_build(const Workload &w, TreeKind kind = TreeKind::kFull);
// The tree built by DirectSink. The records are the library's, so
// acfg_service_info_cleanup() releases it as any other tree.
acfg_service_info *tree_direct(const Workload &w);
// Checks once per workload that both builds encode to the same bytes; false if not.
bool direct_matches_library(const Workload &w);

}  // namespace acfg_bench

#endif
