// Every allocation of the element operations fails in turn: the operation reports
// ACFG_E_NOMEM, the tree is exactly as before, and nothing leaks.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "reliability/leak_check.h"
#include "support/failalloc.h"

namespace {

using failalloc::Mode;

// What an operation may change, summed over the whole tree.
struct TreeShape {
  // Totals over all elements, which are cheap to compare but do not tell which element a change
  // was in.
  size_t elems = 0, deps = 0, keys = 0, keystrs = 0, ifindexes = 0, text = 0;
  uint32_t uuid = 0, flags = 0;
  // Compares member by member, and in C++20 also provides the != that the test uses.
  bool operator==(const TreeShape &) const = default;
};

// Adds up the string lengths of a table whose values must be GString. The lambda captures nothing,
// as GLib takes a plain function pointer, so the total travels through the user data argument.
size_t gathered_text(GHashTable *table) {
  size_t total = 0;
  g_hash_table_foreach(
      table,
      [](gpointer, gpointer value, gpointer sum) {
        *static_cast<size_t *>(sum) += static_cast<GString *>(value)->len;
      },
      &total);
  return total;
}

TreeShape shape_of(const acfg_service_info *hdl) {
  TreeShape s;
  s.uuid = hdl->uuid;
  for (const acfg_elem_info *e = hdl->elems; e != nullptr; e = e->next) {
    ++s.elems;
    for (const acfg_elem_dependency *d = e->deps; d != nullptr; d = d->next) ++s.deps;
    s.keys += g_hash_table_size(e->key_table);
    s.keystrs += g_hash_table_size(e->keystr_table);
    s.ifindexes += g_hash_table_size(e->id_table);
    s.text += e->text->len + gathered_text(e->keystr_table);
    // The values of id_table are strings only for this kind of id; reading others as GString would
    // access memory wrongly.
    if (e->id_kind == ACFG_ID_TEXT) s.text += gathered_text(e->id_table);
    // Flags are merged with OR, so a bit shows up here if at least one element has it.
    s.flags |= e->flags;
  }
  return s;
}

struct Case {
  const char *name;
  std::function<uint32_t(acfg_service_info *)> op;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

// Each operation must succeed on small_tree and change at least one total of TreeShape when no
// allocation fails, because the test checks both. The names become part of the test names, so they
// must be unique and use only letters, digits and underscores.
const Case kCases[] = {
    {"elem_add", [](acfg_service_info *h) { return acfg_elem_add(h, 5, 2, 0); }},
    {"dependency_add", [](acfg_service_info *h) { return acfg_elem_dependency_add(h, 1, 30, 2); }},
    {"conditional_dependency_add",
     [](acfg_service_info *h) { return acfg_elem_conditional_dependency_add(h, 1, 30, 2); }},
    {"key_add", [](acfg_service_info *h) { return acfg_elem_key_add(h, 0, 1, "logging on\n"); }},
    {"key_str_add_indent",
     [](acfg_service_info *h) { return acfg_elem_key_str_add_indent(h, 1, "k\n", "x\n", 1); }},
    {"vlan_key_add_indent",
     [](acfg_service_info *h) { return acfg_elem_vlan_key_add_indent(h, 1, 10); }},
    {"vdc_key_add_indent",
     [](acfg_service_info *h) { return acfg_elem_vdc_key_add_indent(h, 1, 3, "  x\n"); }},
    {"ifindex_key_add_indent",
     [](acfg_service_info *h) { return acfg_elem_ifindex_key_add_indent(h, 1, 7, "  x\n"); }},
    {"vrf_key_add_indent",
     [](acfg_service_info *h) { return acfg_elem_vrf_key_add_indent(h, 1, "red"); }},
    {"vrf_key_str_add_indent",
     [](acfg_service_info *h) { return acfg_elem_vrf_key_str_add_indent(h, 1, "red", "x\n", 1); }},
    {"vlan_key_str_add_indent",
     [](acfg_service_info *h) { return acfg_elem_vlan_key_str_add_indent(h, 1, 10, "x\n", 1); }},
    {"ifindex_str_add",
     [](acfg_service_info *h) { return acfg_elem_ifindex_str_add(h, 1, 5, "x\n"); }},
};

// A tree with one element (5, 1), default uuid 5.
acfg_service_info *small_tree() {
  // Stays null if the handle cannot be created, which the caller checks for.
  acfg_service_info *hdl = nullptr;
  acfg_hdl_init(&hdl);
  if (hdl != nullptr) acfg_elem_add(hdl, 5, 1, 0);
  return hdl;
}

class ElemAllocFailure : public testing::TestWithParam<std::tuple<Case, Mode>> {};

TEST_P(ElemAllocFailure, FailsCleanlyAtEveryAllocation) {
  const auto &[c, mode] = GetParam();
  const unsigned sites = failalloc::for_each_failure(mode, [&](unsigned nth) {
    // The tree is built with injection off, so that just the operation's own allocations are
    // counted and failed.
    failalloc::disarm();
    acfg_service_info *hdl = small_tree();
    ASSERT_NE(hdl, nullptr);
    // Taken anew for each round, since every round builds its own tree.
    const TreeShape before = shape_of(hdl);
    failalloc::arm(nth, mode);
    const uint32_t status = c.op(hdl);
    // Saved so that injection can be switched off before the checks, which may allocate
    // themselves.
    const bool injected = failalloc::fired();
    failalloc::disarm();
    // Once nth is beyond the operation's last allocation nothing fails, and the round becomes an
    // ordinary successful run.
    if (injected) {
      EXPECT_EQ(status, ACFG_E_NOMEM) << c.name << " allocation " << nth;
      EXPECT_EQ(shape_of(hdl), before) << c.name << " allocation " << nth;
    } else {
      EXPECT_EQ(status, ACFG_OK) << c.name;
      // Shows that TreeShape notices what this operation does; otherwise the equality after a
      // failure would mean little.
      EXPECT_NE(shape_of(hdl), before) << c.name;
    }
    // The tree must be gone before the leak check, and this also tries the cleanup on a tree whose
    // operation failed halfway.
    acfg_service_info_cleanup(hdl);
    EXPECT_TRUE(no_leaks_now()) << c.name << " allocation " << nth;
  });
  // Guards against a test that passes because no failure was ever injected.
  EXPECT_GE(sites, 1u) << c.name << " has an allocation that can fail";
  std::printf("%s: %u allocation sites failed in turn\n", c.name, sites);
}

// Twelve operations in two modes make 24 tests. The second mode also fails the allocations after
// the nth, so recovery code cannot count on memory being available.
INSTANTIATE_TEST_SUITE_P(Operations, ElemAllocFailure,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(Mode::kOnce, Mode::kFromThenOn)),
                         [](const auto &param_info) {
                           // Gives names such as elem_add_once and elem_add_from_then_on.
                           return std::string(std::get<0>(param_info.param).name) +
                                  (std::get<1>(param_info.param) == Mode::kOnce ? "_once"
                                                                                : "_from_then_on");
                         });

TEST(ElemAllocFailure, RecordCreatorsReturnNull) {
  failalloc::arm(1, Mode::kOnce);
  // Starts as a non-null dummy, so a null afterwards proves that acfg_hdl_init wrote it on
  // failure.
  acfg_service_info *hdl = reinterpret_cast<acfg_service_info *>(1);
  acfg_hdl_init(&hdl);
  EXPECT_EQ(hdl, nullptr);
  // Mode::kOnce fails a single allocation, so it is armed again for each creator.
  failalloc::arm(1, Mode::kOnce);
  EXPECT_EQ(acfg_elem_info_create(5, 1, 0, nullptr), nullptr);
  failalloc::arm(1, Mode::kOnce);
  EXPECT_EQ(acfg_elem_dependency_create(30, 2, 0, nullptr), nullptr);
  failalloc::disarm();
  EXPECT_TRUE(no_leaks_now());
}

}  // namespace
