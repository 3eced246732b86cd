// A fresh element tree for each test, with the library's traces recorded
// (support/traces.h), and finders of the tree's elements.
#ifndef ACFG_TESTS_SUPPORT_TREE_FIXTURE_H
#define ACFG_TESTS_SUPPORT_TREE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "support/traces.h"

namespace acfg_test {

class TreeTest : public testing::Test {
 protected:
  void SetUp() override {
    debug_elem_ = trace_start();
    acfg_hdl_init(&hdl_);
    ASSERT_NE(hdl_, nullptr);
  }
  // A test that hands the tree on (acfg_respond releases it) sets hdl_ to null.
  void TearDown() override {
    acfg_service_info_cleanup(hdl_);
    trace_stop();
  }

  // The element (uuid, elem_id), or null.
  acfg_elem_info *elem(uint32_t uuid, uint32_t elem_id) {
    acfg_elem_info *found = nullptr;
    return acfg_elem_info_search(hdl_, uuid, elem_id, &found) == ACFG_OK ? found : nullptr;
  }

  size_t elem_count() const {
    size_t n = 0;
    for (const acfg_elem_info *e = hdl_->elems; e != nullptr; e = e->next) ++n;
    return n;
  }

  acfg_service_info *hdl_ = nullptr;
  uint32_t debug_elem_ = 0;  // the library's debug element during the test
};

}  // namespace acfg_test

#endif
