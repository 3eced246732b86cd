// The plan that the size pass leaves for the encoding pass: the encoding pass writes the
// same records from it without walking the tree, and walks the tree again after anything
// that may have changed or freed it, when tracing, and for an array that could refuse a
// record; the plan's rooms count against the reuse cache's limit, and passes that cannot
// have them write the same body. GLib's table walk and size are counted by interposition.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "acfg/encode.h"
#include "acfg/reuse.h"
#include "support/diag_capture.h"
#include "support/failalloc.h"
#include "support/seams.h"
#include "support/traces.h"
#include "support/tree_builder.h"

namespace {

int g_walks = 0;  // GLib table walks the library made since the last reset
int g_sizes = 0;  // GLib table sizes it asked for

}  // namespace

extern "C" ACFG_TEST_INTERPOSE void g_hash_table_foreach(GHashTable *table, GHFunc fn,
                                                         gpointer user) {
  static const auto next =
      acfg_test::next_definition<void (*)(GHashTable *, GHFunc, gpointer)>("g_hash_table_foreach");
  ++g_walks;
  next(table, fn, user);
}

extern "C" ACFG_TEST_INTERPOSE guint g_hash_table_size(GHashTable *table) {
  static const auto next = acfg_test::next_definition<guint (*)(GHashTable *)>("g_hash_table_size");
  ++g_sizes;
  return next(table);
}

namespace acfg_test {
namespace {

void counts_reset() {
  g_walks = g_sizes = 0;
}

// Two elements with content of every kind, a message entry without a message among them.
void tree_fill(acfg_service_info *hdl) {
  const Bytes message = command_message(96);
  acfg_elem_info *first = elem_add(hdl, 5, 1);
  g_string_append(first->text, "hostname sw\n");
  acfg_elem_intf_dependency_add(hdl, 1, 40);
  saved_copy_set(first, message);
  text_entry_add(first, 1, "  mtu 9216\n");
  text_entry_add(first, 2, "  shutdown\n");
  keystr_add(first, "vlan configuration 20\n", "  no shutdown\n");
  key_add(first, "vlan 10\n", 10, "");
  acfg_elem_info *second = elem_add(hdl, 5, 2);
  message_entry_add(second, 3, &message);
  message_entry_add(second, 4, nullptr);
  key_add(second, "snmp-server enable traps bgp\n", 0, "snmp-server enable traps bgp\n");
}

// The body that the walkers write, tracing, into a record area of capacity bytes (the
// bound when 0), and what they report on the error stream.
struct Written {
  Bytes body;
  std::string errors;
};

Written traced_body(acfg_service_info *hdl, uint32_t capacity = 0) {
  trace_start();
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  if (capacity == 0) capacity = bound;
  Written w{Bytes(8 + capacity, 0), ""};
  const DiagCapture diag;
  acfg_service_info_tlv_add(hdl, w.body.data() + 4, capacity);
  w.errors = diag.err();
  trace_stop();
  return w;
}

// The body that the encoding pass writes, not tracing, into capacity bytes after the size
// pass; between the two, between() runs, and the encoding pass alone is counted.
Written planned_body(
    acfg_service_info *hdl, uint32_t capacity = 0, const std::function<void()> &between = [] {}) {
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  if (capacity == 0) capacity = bound;
  between();
  counts_reset();
  Written w{Bytes(8 + capacity, 0), ""};
  const DiagCapture diag;
  acfg_service_info_tlv_add(hdl, w.body.data() + 4, capacity);
  w.errors = diag.err();
  return w;
}

class PlanTest : public testing::Test {
 protected:
  void SetUp() override {
    trace_stop();
    tree_fill(tree_.get());
  }
  void TearDown() override { trace_stop(); }

  Tree tree_ = tree_new();
};

TEST_F(PlanTest, EncodingWritesThePlanWithoutWalkingTheTree) {
  const Written reference = traced_body(tree_.get());
  const Written planned = planned_body(tree_.get());
  EXPECT_EQ(g_walks, 0);
  EXPECT_EQ(g_sizes, 0);
  EXPECT_EQ(planned.body, reference.body);
  EXPECT_EQ(planned.errors, "ERROR: acfg_filter_tag_tlv_add: no payload\n");
  EXPECT_EQ(planned.errors, reference.errors);
}

struct Between {
  const char *name;
  std::function<void(acfg_service_info *)> event;
};

void PrintTo(const Between &b, std::ostream *os) {
  *os << b.name;
}

class PlanForgottenTest : public PlanTest, public testing::WithParamInterface<Between> {};

// The tree as the event left it is encoded; the bound of the size pass before it is given
// enough room for what the event adds.
TEST_P(PlanForgottenTest, EncodingWalksTheTreeAgain) {
  const uint32_t room = acfg_service_info_tlv_size_get(tree_.get()) + 64;
  const Written planned =
      planned_body(tree_.get(), room, [this] { GetParam().event(tree_.get()); });
  EXPECT_GT(g_walks, 0);
  trace_stop();
  EXPECT_EQ(planned.body, traced_body(tree_.get(), room).body);
}

INSTANTIATE_TEST_SUITE_P(
    Plan, PlanForgottenTest,
    testing::Values(Between{"ElementLookup",
                            [](acfg_service_info *hdl) {
                              ASSERT_EQ(acfg_elem_str_add(hdl, 1, "ip routing\n"), ACFG_OK);
                            }},
                    Between{"Tracing", [](acfg_service_info *) { trace_start(); }},
                    Between{"SizePassOfAnotherTree",
                            [](acfg_service_info *) {
                              Tree other = tree_new();
                              tree_fill(other.get());
                              acfg_service_info_tlv_size_get(other.get());
                            }},
                    Between{"ReleaseOfAnotherTree",
                            [](acfg_service_info *) { Tree other = tree_new(); }},
                    Between{"EmptiedCache", [](acfg_service_info *) { acfg_reuse_cache_empty(); }}),
    [](const testing::TestParamInfo<Between> &p) { return p.param.name; });

// With less room than the plan's records take, the array decides record by record, as it
// does for the walkers: the same records refused, the same reports.
TEST_F(PlanTest, ArrayThatRefusesARecordGetsTheWalkersRecords) {
  const uint32_t short_room = traced_body(tree_.get()).body.size() - 8 - 4;
  const Written reference = traced_body(tree_.get(), short_room);
  ASSERT_NE(reference.errors.find("7c000003"), std::string::npos);
  const Written planned = planned_body(tree_.get(), short_room);
  EXPECT_GT(g_walks, 0);
  EXPECT_EQ(planned.body, reference.body);
  EXPECT_EQ(planned.errors, reference.errors);
}

// A tree of one element with empty tables is encoded without asking its tables again.
TEST(PlanLoneElement, EncodingAsksNothingOfTheTables) {
  trace_stop();
  Tree tree = tree_new();
  ASSERT_EQ(acfg_elem_add(tree.get(), 5, 1, 3), ACFG_OK);
  ASSERT_EQ(acfg_elem_str_add(tree.get(), 1, "hostname sw\n"), ACFG_OK);
  const Written planned = planned_body(tree.get());
  EXPECT_EQ(g_sizes, 0);
  EXPECT_EQ(planned.body, traced_body(tree.get()).body);
}

TEST_F(PlanTest, RoomsCountAgainstTheCacheLimit) {
  for (const size_t limit : {size_t{0}, size_t{3000}, size_t{ACFG_REUSE_CACHE_LIMIT_DEFAULT}}) {
    SCOPED_TRACE(limit);
    acfg_reuse_cache_limit_set(limit);
    acfg_reuse_cache_empty();
    planned_body(tree_.get());
    EXPECT_LE(acfg_reuse_cache_bytes(), limit);
    if (limit == ACFG_REUSE_CACHE_LIMIT_DEFAULT) {
      EXPECT_GT(acfg_reuse_cache_bytes(), 0u);
    }
  }
}

// Every allocation of the passes failed in turn: the passes never fail, and a plan or a
// list of entries that cannot be had only costs the walk.
TEST_F(PlanTest, PassesWithoutTheirRoomsWriteTheSameBody) {
  const Written reference = traced_body(tree_.get());
  acfg_reuse_cache_limit_set(0);  // no room is kept, so each pass allocates its own
  const unsigned sites = failalloc::for_each_failure(failalloc::Mode::kOnce, [&](unsigned nth) {
    const Written planned = planned_body(tree_.get());
    failalloc::disarm();
    EXPECT_EQ(planned.body, reference.body) << "allocation " << nth;
    EXPECT_EQ(planned.errors, reference.errors) << "allocation " << nth;
  });
  acfg_reuse_cache_limit_set(ACFG_REUSE_CACHE_LIMIT_DEFAULT);
  EXPECT_GE(sites, 3u);  // the plan's two rooms and the list of entries
}

}  // namespace
}  // namespace acfg_test
