// The element interface used from plain C.
#include <gtest/gtest.h>

#include "elem/elem_fixture.h"

// Checks the tree built by a C function: one element with indented text, one entry in each of its
// three tables, and an interface dependency.
extern "C" acfg_service_info *c_interface_build_tree(void);

namespace {

TEST(ElemCInterface, BuildsATree) {
  acfg_service_info *hdl = c_interface_build_tree();
  ASSERT_NE(hdl, nullptr);
  acfg_elem_info *e = nullptr;
  ASSERT_EQ(acfg_elem_info_search(hdl, 5, 1, &e), ACFG_OK);
  EXPECT_STREQ(e->text->str, "  hostname c\n");
  EXPECT_EQ(g_hash_table_size(e->key_table), 1u);
  EXPECT_EQ(g_hash_table_size(e->keystr_table), 1u);
  EXPECT_EQ(g_hash_table_size(e->id_table), 1u);
  ASSERT_NE(e->deps, nullptr);
  EXPECT_EQ(e->deps->dep_uuid, ACFG_INTF_DEP_UUID);
  // The builder hands the tree over, so the test frees it.
  acfg_service_info_cleanup(hdl);
}

}  // namespace
