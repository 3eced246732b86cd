// Fixtures of the element tests: a fresh tree per test (support/tree_fixture.h), and one
// with an element in it.
#ifndef ACFG_TESTS_ELEM_ELEM_FIXTURE_H
#define ACFG_TESTS_ELEM_ELEM_FIXTURE_H

#include <gtest/gtest.h>

#include "acfg/elem.h"
#include "platform/dbg.h"
#include "support/tree_fixture.h"

namespace acfg_test {

class ElemTest : public TreeTest {};

// A tree with element (5, 3), the history emptied after adding it.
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
