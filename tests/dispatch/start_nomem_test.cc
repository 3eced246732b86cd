// acfg_cb_start_cfg_get when a node of its list cannot be allocated. The program puts its
// own malloc in front of the C library's and fails one node-sized allocation on request
// (built without sanitizers only, whose allocator this would bypass).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "acfg/dispatch.h"
#include "dispatch/gen_fixture.h"
#include "support/seams.h"

ACFG_TEST_INTERPOSE acfg_cb_entry acfg_cb_table[3];
ACFG_TEST_INTERPOSE int32_t acfg_cb_table_size = 0;

extern "C" void *__libc_malloc(size_t size);

namespace {
// Node-sized allocations still to succeed before one fails; negative: never fail.
int node_allocations_before_failure = -1;
}  // namespace

ACFG_TEST_INTERPOSE void *malloc(size_t size) noexcept {
  if (size == sizeof(acfg_cfg_file_node) && node_allocations_before_failure >= 0 &&
      node_allocations_before_failure-- == 0)
    return nullptr;
  return __libc_malloc(size);
}

namespace {

TEST(StartNomem, ReturnsAtOnceKeepingTheNodesMadeSoFar) {
  gen_test::GenLib gen;
  const char *functions[] = {"start_a", "start_b", "start_c"};
  for (int i = 0; i < 3; ++i) {
    acfg_cb_table[i] = acfg_cb_entry{};
    gen_test::set_field(acfg_cb_table[i].lib_name, gen_test::kLib);
    gen_test::set_field(acfg_cb_table[i].start_cfg_func, functions[i]);
  }
  acfg_cb_table_size = 3;
  acfg_cb_cfg_req req{};
  gen_test::set_field(req.path, "/cfg");
  acfg_cfg_file_node *list = nullptr;
  uint32_t count = 0;

  node_allocations_before_failure = 1;  // the node of start_c, then none
  EXPECT_EQ(acfg_cb_start_cfg_get(&req, &list, &count), ACFG_E_NOMEM);
  node_allocations_before_failure = -1;

  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->path, "/cfg/c.cfg");
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(gen.log(), "start_c();start_b();");  // start_a is never called
  std::free(list);
  acfg_cb_table_size = 0;
}

}  // namespace
