// The element tree: creation, search, properties and dependencies.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "elem/elem_fixture.h"

namespace {

using acfg_test::ElemTest;
using acfg_test::traces;

using Dep = std::tuple<uint32_t, uint32_t, uint32_t>;

// Lists the records from the head, so the newest dependency comes first in the result.
std::vector<Dep> deps_of(const acfg_elem_info *e) {
  std::vector<Dep> out;
  for (const acfg_elem_dependency *d = e->deps; d != nullptr; d = d->next)
    out.emplace_back(d->dep_uuid, d->dep_elem_id, d->conditional);
  return out;
}

TEST(HdlInit, GivesAZeroedTree) {
  // Starts from a non-null value that must not be followed, so the checks below show that init
  // overwrites the pointer without reading it.
  acfg_service_info *hdl = reinterpret_cast<acfg_service_info *>(1);
  acfg_hdl_init(&hdl);
  ASSERT_NE(hdl, nullptr);
  EXPECT_EQ(hdl->status, 0u);
  EXPECT_EQ(hdl->uuid, 0u);
  EXPECT_EQ(hdl->elems, nullptr);
  acfg_service_info_cleanup(hdl);
  acfg_hdl_init(nullptr);  // ignored, no crash
}

// Creating an element only sets its next pointer; it is not tied to a handle. The text buffer and
// the three tables exist from the start, so users of an element need not create them on first use.
TEST(ElemInfoCreate, StartsEmptyAndLinksInFrontOfNext) {
  acfg_elem_info *next = acfg_elem_info_create(1, 1, 0, nullptr);
  ASSERT_NE(next, nullptr);
  acfg_elem_info *e = acfg_elem_info_create(5, 7, 42, next);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->uuid, 5u);
  EXPECT_EQ(e->elem_id, 7u);
  EXPECT_EQ(e->elem_arg, 42u);
  EXPECT_EQ(e->next, next);
  EXPECT_EQ(e->flags, 0u);
  EXPECT_EQ(e->is_tlv, 0u);
  EXPECT_EQ(e->id_kind, ACFG_ID_EMPTY);
  EXPECT_EQ(e->rxh, nullptr);
  EXPECT_EQ(e->deps, nullptr);
  ASSERT_NE(e->text, nullptr);
  EXPECT_EQ(e->text->len, 0u);
  EXPECT_GE(e->text->allocated_len, 128u);
  for (GHashTable *t : {e->id_table, e->key_table, e->keystr_table}) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(g_hash_table_size(t), 0u);
  }
  // Cleanup releases one element and does not follow next, so the second one needs its own call.
  acfg_element_info_cleanup(e);
  acfg_element_info_cleanup(next);
}

// Only the first addition sets the default, and the later uuid 7 leaves it at 5. Uniqueness is
// judged on the pair of uuid and id, so the same id under another uuid is accepted.
TEST_F(ElemTest, FirstAddedUuidBecomesTheDefault) {
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  EXPECT_EQ(hdl_->uuid, 5u);
  ASSERT_EQ(acfg_elem_add(hdl_, 7, 1, 0), ACFG_OK);  // (7, 1) differs from (5, 1)
  EXPECT_EQ(hdl_->uuid, 5u);
  EXPECT_EQ(elem_count(), 2u);
}

// A default set beforehand is not replaced by the first addition, even though no element with uuid
// 9 exists.
TEST_F(ElemTest, ExplicitDefaultUuidIsKept) {
  acfg_srv_default_uuid_set(hdl_, 9);
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  EXPECT_EQ(hdl_->uuid, 9u);
}

// The second add differs only in its argument, which is not part of the identity. It is refused,
// and the existing element keeps its argument 3 rather than being updated.
TEST_F(ElemTest, DuplicateAddIsRefusedAndTreeUnchanged) {
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 3), ACFG_OK);
  acfg_elem_info *first = hdl_->elems;
  EXPECT_EQ(acfg_elem_add(hdl_, 5, 1, 4), ACFG_E_EXISTS);
  EXPECT_EQ(elem_count(), 1u);
  EXPECT_EQ(hdl_->elems, first);
  EXPECT_EQ(first->elem_arg, 3u);
}

TEST_F(ElemTest, NewElementsGoToTheHead) {
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 11), ACFG_OK);
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 2, 22), ACFG_OK);
  ASSERT_NE(hdl_->elems, nullptr);
  ASSERT_NE(hdl_->elems->next, nullptr);
  EXPECT_EQ(hdl_->elems->elem_id, 2u);
  EXPECT_EQ(hdl_->elems->elem_arg, 22u);
  EXPECT_EQ(hdl_->elems->next->elem_id, 1u);
  EXPECT_EQ(hdl_->elems->next->next, nullptr);
}

// Both uuid and id must match. On a miss the out pointer keeps its old value, so callers have to
// look at the status and not at the pointer.
TEST_F(ElemTest, SearchMatchesUuidAndIdAndLeavesOutAloneOnMiss) {
  // A marker address that is compared but never followed.
  acfg_elem_info *out = reinterpret_cast<acfg_elem_info *>(0x1234);
  EXPECT_EQ(acfg_elem_info_search(hdl_, 5, 1, &out), ACFG_E_NOT_FOUND);
  EXPECT_EQ(out, reinterpret_cast<acfg_elem_info *>(0x1234));

  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_add(hdl_, 7, 1, 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_info_search(hdl_, 5, 1, &out), ACFG_OK);
  EXPECT_EQ(out->uuid, 5u);
  ASSERT_EQ(acfg_elem_info_search(hdl_, 7, 1, &out), ACFG_OK);
  EXPECT_EQ(out->uuid, 7u);
  // The uuid matches and the id does not; the next line tries the reverse.
  EXPECT_EQ(acfg_elem_info_search(hdl_, 5, 2, &out), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_info_search(hdl_, 0, 1, &out), ACFG_E_NOT_FOUND);  // 0 is no default here
  EXPECT_EQ(traces().size(), 0u);  // a failed search does not trace
}

// The element is looked up under the default uuid 5, so id 2, which exists only under 7, is not
// found. Bits are combined with those already set: 0x10 and then 0x1 give 0x11.
TEST_F(ElemTest, PropertyBitsAccumulateOnTheDefaultUuidsElement) {
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_add(hdl_, 7, 2, 0), ACFG_OK);
  EXPECT_EQ(acfg_elem_property_set(hdl_, 2, 0x10), ACFG_E_NOT_FOUND);  // (7, 2) is not 5's
  EXPECT_EQ(elem(7, 2)->flags, 0u);
  EXPECT_EQ(acfg_elem_property_set(hdl_, 1, 0x10), ACFG_OK);
  EXPECT_EQ(acfg_elem_property_set(hdl_, 1, 0x1), ACFG_OK);
  EXPECT_EQ(elem(5, 1)->flags, 0x11u);
  EXPECT_EQ(acfg_elem_property_set(hdl_, 1, 0), ACFG_OK);  // bits are never cleared
  EXPECT_EQ(elem(5, 1)->flags, 0x11u);
}

// Three additions make three records, newest first, with no merging of equal targets. The
// interface form is stored under uuid 223 with the interface as its id. Only the conditional form
// sets ACFG_ELEM_FLAG_COND_DEP, and the plain one after it leaves that bit set.
TEST_F(ElemTest, DependenciesGoToTheHeadAndConditionalSetsItsBit) {
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_intf_dependency_add(hdl_, 1, 40), ACFG_OK);
  EXPECT_EQ(elem(5, 1)->flags, 0u);
  ASSERT_EQ(acfg_elem_conditional_dependency_add(hdl_, 1, 30, 2), ACFG_OK);
  EXPECT_EQ(elem(5, 1)->flags, ACFG_ELEM_FLAG_COND_DEP);
  ASSERT_EQ(acfg_elem_dependency_add(hdl_, 1, 30, 2), ACFG_OK);  // a repeat is its own record
  EXPECT_EQ(deps_of(elem(5, 1)), (std::vector<Dep>{{30, 2, 0}, {30, 2, 1}, {223, 40, 0}}));
}

// The uuid argument picks the element that receives the dependency: 0 stands for the default 5,
// and 7 is used as given.
TEST_F(ElemTest, ExternalDependencyNamesItsOwner) {
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  ASSERT_EQ(acfg_elem_add(hdl_, 7, 1, 0), ACFG_OK);
  ASSERT_EQ(acfg_external_elem_dependency_add(hdl_, 0, 1, 30, 2), ACFG_OK);
  ASSERT_EQ(acfg_external_elem_dependency_add(hdl_, 7, 1, 31, 3), ACFG_OK);
  EXPECT_EQ(deps_of(elem(5, 1)), (std::vector<Dep>{{30, 2, 0}}));
  EXPECT_EQ(deps_of(elem(7, 1)), (std::vector<Dep>{{31, 3, 0}}));
}

// The default is 9 while the only element belongs to 5, so a search by id 1 must fail instead of
// settling for (5, 1). The conditional form must not set its flag when it finds no element.
TEST_F(ElemTest, DependencyOfMissingElementTracesTheUuidSearched) {
  acfg_srv_default_uuid_set(hdl_, 9);
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  EXPECT_EQ(acfg_elem_dependency_add(hdl_, 1, 30, 2), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_external_elem_dependency_add(hdl_, 8, 3, 30, 2), ACFG_E_NOT_FOUND);
  EXPECT_EQ(acfg_elem_conditional_dependency_add(hdl_, 1, 30, 2), ACFG_E_NOT_FOUND);
  EXPECT_EQ(traces(), (std::vector<std::string>{"ACFG: Unable to find  UUID:9 Elem:1",
                                                "ACFG: Unable to find  UUID:8 Elem:3",
                                                "ACFG: Unable to find  UUID:9 Elem:1"}));
  EXPECT_EQ(elem(5, 1)->deps, nullptr);
  EXPECT_EQ(elem(5, 1)->flags, 0u);
}

// The calls that return a status give ACFG_E_INVALID, while setting the default uuid has no result
// and simply does nothing.
TEST(ElemTreeNullHandle, EveryOperationRefusesIt) {
  acfg_elem_info *out = nullptr;
  EXPECT_EQ(acfg_elem_info_search(nullptr, 1, 1, &out), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_add(nullptr, 1, 1, 0), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_property_set(nullptr, 1, 1), ACFG_E_INVALID);
  EXPECT_EQ(acfg_elem_dependency_add_internal(nullptr, 1, 1, 2, 2, 1), ACFG_E_INVALID);
  acfg_srv_default_uuid_set(nullptr, 3);  // ignored, no crash
}

// The element exists, so the refusal can only come from the missing out pointer.
TEST_F(ElemTest, SearchRefusesANullOut) {
  ASSERT_EQ(acfg_elem_add(hdl_, 5, 1, 0), ACFG_OK);
  EXPECT_EQ(acfg_elem_info_search(hdl_, 5, 1, nullptr), ACFG_E_INVALID);
}

}  // namespace
