// The element index: searches find what a walk of the list from its head finds, the list
// keeps its order, and an index that cannot grow leaves the tree as it was.
#include <gtest/gtest.h>

#include <vector>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "support/failalloc.h"

namespace {

class ElemIndexTest : public testing::Test {
 protected:
  void SetUp() override {
    acfg_hdl_init(&hdl_);
    ASSERT_NE(hdl_, nullptr);
  }
  void TearDown() override {
    failalloc::disarm();
    acfg_service_info_cleanup(hdl_);
  }

  // The elements as a walk from the head meets them.
  std::vector<acfg_elem_info *> walk() const {
    std::vector<acfg_elem_info *> list;
    for (acfg_elem_info *e = hdl_->elems; e != nullptr; e = e->next) list.push_back(e);
    return list;
  }

  acfg_elem_info *found(uint32_t uuid, uint32_t elem_id) {
    acfg_elem_info *out = nullptr;
    return acfg_elem_info_search(hdl_, uuid, elem_id, &out) == ACFG_OK ? out : nullptr;
  }

  acfg_service_info *hdl_ = nullptr;
};

TEST_F(ElemIndexTest, ManyElementsAreFoundWhereTheListHoldsThem) {
  struct Pair {
    uint32_t uuid, elem_id;
  };
  std::vector<Pair> added;
  for (uint32_t id = 1; id <= 700; ++id)
    for (uint32_t uuid : {5u, 7u, 0x80000001u}) {
      ASSERT_EQ(acfg_elem_add(hdl_, uuid, id, id), ACFG_OK);
      added.push_back({uuid, id});
    }
  const std::vector<acfg_elem_info *> list = walk();
  ASSERT_EQ(list.size(), added.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const Pair &p = added[added.size() - 1 - i];  // newest first
    EXPECT_EQ(list[i]->uuid, p.uuid);
    EXPECT_EQ(list[i]->elem_id, p.elem_id);
    EXPECT_EQ(found(p.uuid, p.elem_id), list[i]);
  }
  EXPECT_EQ(found(5, 701), nullptr);
  EXPECT_EQ(found(6, 1), nullptr);
  EXPECT_EQ(acfg_elem_add(hdl_, 7, 350, 0), ACFG_E_EXISTS);
  EXPECT_EQ(walk(), list);
}

TEST_F(ElemIndexTest, AnElementLinkedByHandAtTheHeadIsFound) {
  for (uint32_t id = 1; id <= 20; ++id) ASSERT_EQ(acfg_elem_add(hdl_, 5, id, 0), ACFG_OK);
  acfg_elem_info *by_hand = acfg_elem_info_create(9, 1, 0, hdl_->elems);
  ASSERT_NE(by_hand, nullptr);
  hdl_->elems = by_hand;
  EXPECT_EQ(found(9, 1), by_hand);
  EXPECT_EQ(acfg_elem_add(hdl_, 9, 1, 0), ACFG_E_EXISTS);
  ASSERT_EQ(acfg_elem_add(hdl_, 9, 2, 0), ACFG_OK);
  EXPECT_EQ(hdl_->elems->next, by_hand);
  EXPECT_NE(found(5, 20), nullptr);
}

// The index is created by the 8th add (shorter lists are walked) and grows at the 33rd and
// the 65th; the add's first allocations there are the index record, its top block and its
// first directory.
class ElemIndexGrowthTest : public ElemIndexTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(ElemIndexGrowthTest, RefusedRoomLeavesTheTreeUnchanged) {
  const uint32_t before = GetParam();
  for (uint32_t id = 1; id <= before; ++id) ASSERT_EQ(acfg_elem_add(hdl_, 5, id, 0), ACFG_OK);
  const std::vector<acfg_elem_info *> list = walk();
  for (unsigned nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    failalloc::arm(nth, failalloc::Mode::kOnce);
    EXPECT_EQ(acfg_elem_add(hdl_, 6, 1, 0), ACFG_E_NOMEM);
    EXPECT_TRUE(failalloc::fired());
    failalloc::disarm();
    EXPECT_EQ(walk(), list);
    EXPECT_EQ(hdl_->uuid, 5u);
    EXPECT_EQ(found(6, 1), nullptr);
    for (uint32_t id = 1; id <= before; ++id) EXPECT_NE(found(5, id), nullptr);
  }
  ASSERT_EQ(acfg_elem_add(hdl_, 6, 1, 0), ACFG_OK);
  EXPECT_EQ(found(6, 1), hdl_->elems);
}

INSTANTIATE_TEST_SUITE_P(AtEachGrowth, ElemIndexGrowthTest, testing::Values(7u, 32u, 64u));

}  // namespace
