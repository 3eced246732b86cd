// Fixtures of the element tests: a fresh tree per test, with guarded traces recorded
// (support/traces.h), and readers of the tree's contents.
#ifndef ACFG_TESTS_ELEM_ELEM_FIXTURE_H
#define ACFG_TESTS_ELEM_ELEM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "platform/dbg.h"
#include "support/traces.h"

namespace acfg_test {

class ElemTest : public testing::Test {
 protected:
  void SetUp() override {
    trace_start();
    acfg_hdl_init(&hdl_);
    ASSERT_NE(hdl_, nullptr);
  }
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
};

// The same with element (5, 3) in the tree and the history emptied after adding it.
class OneElemTest : public ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    ASSERT_EQ(acfg_elem_add(hdl_, 5, 3, 0), ACFG_OK);
    dbg_hist_clear();
  }
  acfg_elem_info *e() { return elem(5, 3); }
};

}  // namespace acfg_test

#endif
