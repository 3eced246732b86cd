// Seeded workloads and their two builders (see workload.h).
#include "workload.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "acfg/encode.h"
#include "acfg/render.h"
#include "acfg/snmp.h"
#include "platform/cli.h"

namespace acfg_bench {

namespace {

constexpr uint32_t kIntfUuid = 42, kVlanUuid = 31, kRouteUuid = 51, kGroupUuid = 85,
                   kRenderUuid = 102, kCondDepUuid = 68;

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...) {
  // Text past 511 characters is cut, and its newline with it, so the formats used here must stay
  // shorter.
  char line[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  return line;
}

// Adds steps to a workload and keeps its counts.
class Recorder {
 public:
  // The seed fixes the generator's sequence, so the same build makes the same workload on every
  // run and its figures can be compared.
  Recorder(std::string name, uint32_t seed) : rng_(seed) { w_.name = std::move(name); }

  // Gives 0 to bound - 1, so bound must not be 0. Draws share one sequence: adding or moving one
  // changes the later random values of that workload.
  uint32_t random(uint32_t bound) { return static_cast<uint32_t>(rng_() % bound); }

  void elem(uint32_t uuid, uint32_t elem_id, uint32_t arg = 0) {
    push({Op::kElem, 0, uuid, elem_id, arg, 0, nullptr});
    ++w_.elements;
  }
  void text(Op op, uint32_t uuid, uint32_t elem_id, uint32_t arg, uint32_t level, std::string t) {
    // The size is read before t is moved into keep() below. Each text step counts as one line, the
    // divisor of ns_per_line.
    w_.text_bytes += t.size();
    ++w_.lines;
    push({op, level, uuid, elem_id, arg, 0, w_.keep(std::move(t))});
  }
  void plain(Op op, uint32_t uuid, uint32_t elem_id, uint32_t arg, uint32_t arg2 = 0) {
    push({op, 0, uuid, elem_id, arg, arg2, nullptr});
  }
  // An element that a step creates itself (the SNMP operations).
  void implied_elem() { ++w_.elements; }
  // Needed for workloads with commands, which DirectSink cannot replay: register_ratios() then
  // leaves ratio_build out.
  void no_direct_form() { w_.direct_ok = false; }

  Workload take() { return std::move(w_); }

 private:
  void push(const Step &s) { w_.steps.push_back(s); }

  Workload w_;
  std::mt19937 rng_;
};

// Pads a line to bytes bytes, its newline included, with description-like filler.
std::string padded(std::string line, uint32_t bytes, Recorder &r) {
  // The line must end in a newline when padding is asked for. A line already long enough is
  // returned as it is; "mtu 9216\n" has 9 bytes and, padded to 200, gains 191 letters before its
  // newline.
  if (bytes == 0 || line.size() >= bytes) return line;
  line.pop_back();  // the newline goes back at the end
  while (line.size() + 1 < bytes) line.push_back(static_cast<char>('a' + r.random(26)));
  line.push_back('\n');
  return line;
}

std::string interface_line(uint32_t k, Recorder &r) {
  // Position picks the command; the numbers are random. Five lines per interface use k from 0 to
  // 3, so "channel-group" and "no shutdown" appear only in longer blocks.
  switch (k % 6) {
    case 0:
      return format("description link to rack %u port %u\n", r.random(64), r.random(48));
    case 1:
      return "switchport mode trunk\n";
    case 2:
      // The range starts at 1 to 100 and ends at 200 to 3199, so it never runs backwards.
      return format("switchport trunk allowed vlan %u-%u\n", 1 + r.random(100),
                    200 + r.random(3000));
    case 3:
      return "mtu 9216\n";
    case 4:
      return format("channel-group %u mode active\n", 1 + r.random(512));
    default:
      return "no shutdown\n";
  }
}

}  // namespace

const char *Workload::keep(std::string text) {
  // A step stores only the pointer. Each string has a heap block of its own, so the pointer holds
  // when texts_ grows or the workload is moved, even for short strings kept inside the string
  // object.
  texts_.push_back(std::make_unique<std::string>(std::move(text)));
  return texts_.back()->c_str();
}

Workload one_element() {
  Recorder r("one_element", 1);
  r.elem(kIntfUuid, 1);
  r.text(Op::kLine, kIntfUuid, 1, 0, 0, "hostname leaf-101\n");
  return r.take();
}

Workload interfaces(uint32_t count, uint32_t lines_each, uint32_t line_bytes) {
  Recorder r(line_bytes == 0 ? format("interfaces_%u", count)
                             : format("interfaces_%ux%ux%uB", count, lines_each, line_bytes),
             1000 + count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = i + 1;
    r.elem(kIntfUuid, id);
    // No uuid is passed: the library call takes none, and DirectSink reads 0 as the tree's
    // default, here 42 from the first element.
    r.plain(Op::kIntfDep, 0, id, id);
    r.text(Op::kLine, kIntfUuid, id, 0, 0,
           padded(format("interface Ethernet%u/%u\n", 1 + i / 48, 1 + i % 48), line_bytes, r));
    // The "interface" line above is the first of lines_each, so the loop starts at 1; i = 48 gave
    // it "Ethernet2/1".
    for (uint32_t k = 1; k < lines_each; ++k)
      r.text(Op::kLine, kIntfUuid, id, 0, 1, padded(interface_line(k - 1, r), line_bytes, r));
  }
  return r.take();
}

Workload vlans(uint32_t count) {
  Recorder r(format("vlans_%u", count), 4094);
  // One element holds all the vlans. With 4094 of them the workload has 12,283 steps and 8,188
  // counted lines, as the key steps add no line.
  r.elem(kVlanUuid, 1);
  for (uint32_t v = 1; v <= count; ++v) {
    r.plain(Op::kVlanKey, kVlanUuid, 1, v);
    r.text(Op::kVlanKeyStr, kVlanUuid, 1, v, 1, format("name VLAN%04u\n", v));
    // The number is split over two octets: vlan 4094 gives 15 and 254.
    r.text(Op::kVlanConfigKeyStr, kVlanUuid, 1, v, 1,
           format("ip igmp snooping querier 10.%u.%u.1\n", v / 256, v % 256));
  }
  return r.take();
}

Workload dependencies(uint32_t count) {
  Recorder r(format("dependencies_%u", count), 7000 + count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = i + 1;
    r.elem(kRouteUuid, id, i % 4);
    r.text(Op::kLine, kRouteUuid, id, 0, 0,
           format("ip route 10.%u.%u.0/24 192.168.%u.1\n", i / 256 % 256, i % 256, r.random(256)));
    r.plain(Op::kIntfDep, 0, id, 1 + r.random(count));
    // Drawing from 1 to id points the dependency at this element or an earlier one; the interface
    // dependency above may name any of 1 to count.
    r.plain(Op::kDep, kRouteUuid, id, kRouteUuid, 1 + r.random(id));
    r.plain(Op::kCondDep, 0, id, kCondDepUuid, 1 + r.random(64));
  }
  return r.take();
}

Workload snmp(uint32_t traps, uint32_t group_keys, uint32_t groups) {
  static const char *const kFeatures[] = {"bgp", "ospf", "link", "entity", "config",
                                          "vtp", "stpx", "rmon", "aaa",    "license"};
  Recorder r(format("snmp_%u_traps_%u_keys", traps, group_keys), 161);
  r.implied_elem();
  for (uint32_t t = 0; t < traps; ++t)
    r.text(Op::kSnmpTrap, 0, 0, 0, 0,
           format("snmp-server enable traps %s event%u\n", kFeatures[t % 10], t));
  // Keys are dealt out in strides: 2000 keys in 20 groups give group 0 the numbers 0, 20, up to
  // 1980, 100 in all. A group is finished before the next begins, because DirectSink compares a
  // step only with the element being filled.
  for (uint32_t g = 0; g < groups; ++g) {
    r.implied_elem();
    for (uint32_t k = g; k < group_keys; k += groups)
      r.text(Op::kGroupKey, kGroupUuid, g + 1, 7, 0,
             format("snmp-server user user%u network-operator auth sha %08x%08x priv aes-128 "
                    "%08x%08x\n",
                    k, r.random(UINT32_MAX), r.random(UINT32_MAX), r.random(UINT32_MAX),
                    r.random(UINT32_MAX)));
  }
  return r.take();
}

Workload rendered(uint32_t count, uint32_t commands) {
  Recorder r(format("rendered_%ux%u", count, commands), 179);
  r.no_direct_form();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = i + 1;
    r.elem(kRenderUuid, id);
    for (uint32_t c = 0; c < commands; ++c) {
      // The first command is at depth 0 and the rest alternate: 1 for odd c, 2 for even.
      const uint32_t depth = c == 0 ? 0 : 2 - c % 2;
      r.text(Op::kCommand, 0, id, 0, depth,
             c == 0 ? format("router bgp %u", 64512 + i)
                    : format("neighbor 10.%u.%u.%u remote-as %u", i / 256 % 256, i % 256, c,
                             65000 + r.random(500)));
    }
    // Ends the element's commands: library_step() has gathered them in one pending handle, which
    // this step adds to the element.
    r.plain(Op::kRender, 0, id, 0);
  }
  return r.take();
}

std::vector<Workload> standard_workloads() {
  std::vector<Workload> all;
  all.push_back(one_element());
  for (uint32_t n : {48u, 1000u, 10000u}) all.push_back(interfaces(n, 5, 0));
  all.push_back(vlans(4094));
  for (uint32_t n : {100u, 1000u, 10000u}) all.push_back(dependencies(n));
  all.push_back(snmp(200, 2000, 20));
  all.push_back(rendered(1000, 8));
  // The largest set: 200,000 lines of 200 bytes each, 40,000,000 bytes of text.
  all.push_back(interfaces(10000, 20, 200));
  return all;
}

// ---- Library sink ----------------------------------------------------------------------

namespace {

// Stops the program, as a tree lacking a step would be timed as if it were the whole workload.
[[noreturn]] void step_failed(const Workload &w, size_t i, uint32_t status) {
  std::fprintf(stderr, "%s: step %zu failed with %s (0x%x)\n", w.name.c_str(), i,
               acfg_status_str(status), static_cast<unsigned>(status));
  std::abort();
}

// pending outlives the single step: kCommand opens it when null and adds to it, and kRender passes
// its address to the library with the element's id.
uint32_t library_step(acfg_service_info *hdl, const Step &s, acfg_tlv_hdl **pending) {
  switch (s.op) {
    case Op::kElem:
      return acfg_elem_add(hdl, s.uuid, s.elem_id, s.arg);
    case Op::kLine:
      return acfg_external_elem_str_add_indent(hdl, s.uuid, s.elem_id, s.text, s.level);
    case Op::kDep:
      return acfg_external_elem_dependency_add(hdl, s.uuid, s.elem_id, s.arg, s.arg2);
    case Op::kCondDep:
      return acfg_elem_conditional_dependency_add(hdl, s.elem_id, s.arg, s.arg2);
    case Op::kIntfDep:
      return acfg_elem_intf_dependency_add(hdl, s.elem_id, s.arg);
    case Op::kVlanKey:
      return acfg_elem_vlan_key_add_indent(hdl, s.elem_id, static_cast<int32_t>(s.arg));
    case Op::kVlanKeyStr:
      return acfg_elem_vlan_key_str_add_indent(hdl, s.elem_id, static_cast<int32_t>(s.arg), s.text,
                                               s.level);
    case Op::kVlanConfigKeyStr:
      return acfg_elem_vlan_config_key_str_add_indent(hdl, s.elem_id, static_cast<int32_t>(s.arg),
                                                      s.text, s.level);
    case Op::kIfindexText:
      return acfg_elem_ifindex_str_add_indent(hdl, s.elem_id, s.arg, s.text, s.level);
    case Op::kSnmpTrap:
      return acfg_snmp_trap_config_str_add(hdl, s.text);
    case Op::kGroupKey:
      return acfg_elem_group_config_str_add(hdl, s.uuid, s.elem_id, s.arg, s.text);
    case Op::kCommand:
      if (*pending == nullptr) *pending = acfg_tlv_hdl_init();
      if (*pending == nullptr) return ACFG_E_NOMEM;
      return cli_tx_cmd_add(cli_rx_tx_get(*pending), s.level, s.text) == 0 ? ACFG_OK
                                                                           : ACFG_E_INVALID;
    case Op::kRender:
      return acfg_elem_tlv_add_indent(hdl, s.elem_id, pending, 0);
  }
  return ACFG_E_INVALID;
}

// A new, empty tree of the kind.
acfg_service_info *tree_new(const Workload &w, TreeKind kind) {
  acfg_service_info *hdl = nullptr;
  (kind == TreeKind::kOwned ? acfg_owned_hdl_init : acfg_hdl_init)(&hdl);
  if (hdl == nullptr) step_failed(w, 0, ACFG_E_NOMEM);
  return hdl;
}

}  // namespace

const std::vector<TreeKind> &tree_kinds() {
  static const std::vector<TreeKind> kinds = {TreeKind::kFull, TreeKind::kOwned};
  return kinds;
}

const char *tree_kind_suffix(TreeKind kind) {
  return kind == TreeKind::kOwned ? "_owned" : "";
}

acfg_service_info *tree_build(const Workload &w, TreeKind kind) {
  acfg_service_info *hdl = tree_new(w, kind);
  acfg_tlv_hdl *pending = nullptr;
  for (size_t i = 0; i < w.steps.size(); ++i)
    if (const uint32_t status = library_step(hdl, w.steps[i], &pending); status != ACFG_OK)
      step_failed(w, i, status);
  // Covers commands that no kRender step followed.
  acfg_tlv_hdl_delete(pending);
  return hdl;
}

// ---- Direct sink -----------------------------------------------------------------------
// What each library operation leaves in the records, done straight on them: the element
// a step names is the one being filled (the workloads fill one element at a time), so no
// element is ever searched for.

namespace {

constexpr size_t kRoom = 128;

// The baseline has no failure path of its own: a benchmark out of memory stops.
template <typename T>
T *must(T *block) {
  if (block == nullptr) std::abort();
  return block;
}
constexpr char kBlanks[] =
    "                                                                                "
    "                                                                                "
    "                                                                                "
    "              ";
// indent() copies a prefix of this literal, so it must hold two blanks for each level up to the
// cap.
static_assert(sizeof kBlanks - 1 == 2 * ACFG_INDENT_MAX);

// Good for one run: run() hands the tree to the caller, who must clean it up, and there is no
// destructor to free it.
class DirectSink {
 public:
  explicit DirectSink(const Workload &w) : w_(w) {
    // Zeroed memory gives an empty element list and uuid 0, which create() reads as no default
    // chosen yet.
    hdl_ = must(static_cast<acfg_service_info *>(std::calloc(1, sizeof *hdl_)));
  }

  acfg_service_info *run() {
    for (size_t i = 0; i < w_.steps.size(); ++i) step(i, w_.steps[i]);
    return hdl_;
  }

 private:
  void step(size_t i, const Step &s) {
    switch (s.op) {
      case Op::kElem:
        create(s.uuid, s.elem_id, s.arg);
        return;
      case Op::kLine:
        // named() either returns current_ or stops the program, so the next line can use current_
        // directly.
        indent(named(i, s.uuid, s.elem_id)->text, s.level);
        g_string_append(current_->text, s.text);
        return;
      case Op::kDep:
        dep(named(i, s.uuid, s.elem_id), s.arg, s.arg2, 0);
        return;
      case Op::kCondDep:
        dep(named(i, 0, s.elem_id), s.arg, s.arg2, 1);
        return;
      case Op::kIntfDep:
        dep(named(i, 0, s.elem_id), ACFG_INTF_DEP_UUID, s.arg, 0);
        return;
      case Op::kVlanKey: {
        char key[32];
        std::snprintf(key, sizeof key, "vlan %d\n", static_cast<int>(s.arg));
        // "vlan 10\n" here goes to key_table; kVlanKeyStr forms the same key but stores its text
        // in keystr_table.
        key_add(named(i, 0, s.elem_id), key, s.arg, "");
        return;
      }
      case Op::kVlanKeyStr:
      case Op::kVlanConfigKeyStr: {
        char key[48];
        std::snprintf(key, sizeof key,
                      s.op == Op::kVlanKeyStr ? "vlan %d\n" : "vlan configuration %d\n",
                      static_cast<int>(s.arg));
        key_str_add(named(i, 0, s.elem_id), key, s.text, s.level);
        return;
      }
      case Op::kIfindexText:
        ifindex_text(named(i, 0, s.elem_id), s.arg, s.text, s.level);
        return;
      case Op::kSnmpTrap:
        key_add(
            found_or_created(ACFG_SNMP_TRAP_UUID, ACFG_SNMP_TRAP_ELEM_ID, ACFG_SNMP_TRAP_ELEM_ARG),
            s.text, 0, s.text);
        return;
      case Op::kGroupKey:
        // The line is its own key, so a repeated one is stored once.
        key_add(found_or_created(s.uuid, s.elem_id, s.arg), s.text, 0, s.text);
        return;
      case Op::kCommand:
      case Op::kRender:
        break;
    }
    step_failed(w_, i, ACFG_E_INVALID);
  }

  void create(uint32_t uuid, uint32_t elem_id, uint32_t arg) {
    auto *e = must(static_cast<acfg_elem_info *>(std::calloc(1, sizeof(acfg_elem_info))));
    e->uuid = uuid;
    e->elem_id = elem_id;
    e->elem_arg = arg;
    e->text = g_string_sized_new(kRoom);
    // Keys are found by content: id_table compares the ints pointed at. No destroy functions are
    // given, so the tables do not free keys or values themselves.
    e->id_table = g_hash_table_new(g_int_hash, g_int_equal);
    e->key_table = g_hash_table_new(g_str_hash, g_str_equal);
    e->keystr_table = g_hash_table_new(g_str_hash, g_str_equal);
    // New elements go to the front, so the list runs from newest to oldest.
    e->next = hdl_->elems;
    hdl_->elems = e;
    if (hdl_->uuid == 0) hdl_->uuid = uuid;
    current_ = e;
  }

  // The element being filled, which must be the one the step names (uuid 0: default).
  acfg_elem_info *named(size_t i, uint32_t uuid, uint32_t elem_id) {
    if (uuid == 0) uuid = hdl_->uuid;
    if (current_ == nullptr || current_->uuid != uuid || current_->elem_id != elem_id)
      step_failed(w_, i, ACFG_E_NOT_FOUND);
    return current_;
  }

  acfg_elem_info *found_or_created(uint32_t uuid, uint32_t elem_id, uint32_t arg) {
    // arg is not compared, and older elements are not looked at: coming back to a finished group
    // would make a second element.
    if (current_ == nullptr || current_->uuid != uuid || current_->elem_id != elem_id)
      create(uuid, elem_id, arg);
    return current_;
  }

  static void indent(GString *s, uint32_t level) {
    const uint32_t capped = level < ACFG_INDENT_MAX ? level : ACFG_INDENT_MAX;
    if (capped != 0) g_string_append_len(s, kBlanks, 2 * static_cast<gssize>(capped));
  }

  static void dep(acfg_elem_info *e, uint32_t uuid, uint32_t elem_id, uint32_t conditional) {
    auto *d =
        must(static_cast<acfg_elem_dependency *>(std::calloc(1, sizeof(acfg_elem_dependency))));
    *d = {uuid, elem_id, conditional, e->deps};
    // The new record has already taken the old head as its link, so this must come after it.
    e->deps = d;
    if (conditional == 1) e->flags |= ACFG_ELEM_FLAG_COND_DEP;
  }

  static void key_add(acfg_elem_info *e, const char *key, uint32_t id, const char *lines) {
    if (g_hash_table_lookup(e->key_table, key) == nullptr) {
      auto *info = must(static_cast<acfg_key_info *>(std::malloc(sizeof(acfg_key_info))));
      info->id = id;
      info->lines = g_string_new_len(lines, static_cast<gssize>(std::strlen(lines)));
      // The table keeps the pointer, and key may be a buffer on the stack of step(), hence the
      // copy. A key already present keeps its first id and lines.
      g_hash_table_insert(e->key_table, must(strdup(key)), info);
    }
    e->is_tlv = 0;
  }

  static void key_str_add(acfg_elem_info *e, const char *key, const char *text, uint32_t level) {
    auto *gathered = static_cast<GString *>(g_hash_table_lookup(e->keystr_table, key));
    if (gathered == nullptr) {
      gathered = g_string_sized_new(kRoom);
      g_hash_table_insert(e->keystr_table, must(strdup(key)), gathered);
    }
    // Unlike key_add(), a repeated key adds to its text: two steps for one vlan leave one entry
    // with both lines.
    indent(gathered, level);
    g_string_append(gathered, text);
    e->is_tlv = 0;
  }

  static void ifindex_text(acfg_elem_info *e, uint32_t ifindex, const char *text, uint32_t level) {
    auto *gathered = static_cast<GString *>(g_hash_table_lookup(e->id_table, &ifindex));
    if (gathered == nullptr) {
      // The lookup can use the parameter's address, but a stored key must outlive this call.
      auto *key = must(static_cast<uint32_t *>(std::malloc(sizeof ifindex)));
      *key = ifindex;
      gathered = g_string_sized_new(kRoom);
      g_hash_table_insert(e->id_table, key, gathered);
      e->id_kind = ACFG_ID_TEXT;
    }
    // Empty text adds no blanks, yet the ifindex still has its entry.
    if (text[0] != '\0') indent(gathered, level);
    g_string_append(gathered, text);
    e->flags |= ACFG_ELEM_FLAG_PER_INTF;
    e->is_tlv = 0;
  }

  const Workload &w_;
  acfg_service_info *hdl_;
  acfg_elem_info *current_ = nullptr;
};

std::vector<uint8_t> encoded(acfg_service_info *hdl) {
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  // Zero filling makes bytes the encoder leaves alone compare equal in direct_matches_library().
  std::vector<uint8_t> body(bound + 8, 0);
  acfg_service_info_tlv_add(hdl, body.data() + 4, bound);
  return body;
}

}  // namespace

acfg_service_info *tree_direct(const Workload &w) {
  return DirectSink(w).run();
}

bool direct_matches_library(const Workload &w) {
  // Tested first, since tree_direct() stops the program on a command step.
  if (!w.direct_ok) return false;
  acfg_service_info *lib = tree_build(w);
  acfg_service_info *direct = tree_direct(w);
  const bool same = encoded(lib) == encoded(direct);
  acfg_service_info_cleanup(lib);
  acfg_service_info_cleanup(direct);
  return same;
}

}  // namespace acfg_bench
