// The reuse cache of released trees: what building takes from it is exactly what a new
// element would be, it holds no more than its limit, each thread has its own, and a
// service can empty or disable it.
#include <gtest/gtest.h>

#include <semaphore>
#include <string>
#include <thread>

#include "acfg/elem.h"
#include "acfg/encode.h"
#include "acfg/reuse.h"
#include "support/tree_builder.h"

namespace acfg_test {
namespace {

class ReuseCacheTest : public testing::Test {
 protected:
  void SetUp() override { acfg_reuse_cache_empty(); }
  void TearDown() override {
    acfg_reuse_cache_limit_set(ACFG_REUSE_CACHE_LIMIT_DEFAULT);
    acfg_reuse_cache_empty();
  }

  // Builds a tree of count elements with content of every kind and releases it.
  static void tree_released(int count) { tree_of(count); }

  // A tree of count elements with content of every kind.
  static Tree tree_of(int count) {
    Tree tree = tree_new();
    for (int i = 1; i <= count; ++i) {
      acfg_elem_info *e = elem_add(tree.get(), 5, i);
      g_string_append(e->text, std::string(300, 'x').c_str());
      EXPECT_EQ(acfg_elem_intf_dependency_add(tree.get(), i, 40), ACFG_OK);
      text_entry_add(e, 1, "a");
      keystr_add(e, "ks", "kt");
      key_add(e, "vlan 10\n", 10, "");
    }
    return tree;
  }
};

TEST_F(ReuseCacheTest, ReusedElementIsAsNew) {
  tree_released(4);
  ASSERT_GT(acfg_reuse_cache_bytes(), 0u);
  acfg_elem_info *e = acfg_elem_info_create(7, 8, 9, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->uuid, 7u);
  EXPECT_EQ(e->elem_id, 8u);
  EXPECT_EQ(e->elem_arg, 9u);
  EXPECT_EQ(e->flags | e->is_tlv, 0u);
  EXPECT_EQ(e->id_kind, ACFG_ID_EMPTY);
  EXPECT_EQ(e->rxh, nullptr);
  EXPECT_EQ(e->deps, nullptr);
  EXPECT_EQ(e->next, nullptr);
  EXPECT_EQ(e->text->len, 0u);
  EXPECT_STREQ(e->text->str, "");
  EXPECT_GT(e->text->allocated_len, 128u);
  // Empty tables that find their keys by value: integer keys for id_table, strings for
  // the two others.
  uint32_t index = 3, same_index = 3;
  g_hash_table_insert(e->id_table, &index, e);
  EXPECT_EQ(g_hash_table_lookup(e->id_table, &same_index), e);
  for (GHashTable *t : {e->key_table, e->keystr_table}) {
    char key[] = "vlan 10\n", same_key[] = "vlan 10\n";
    EXPECT_EQ(g_hash_table_size(t), 0u);
    g_hash_table_insert(t, key, e);
    EXPECT_EQ(g_hash_table_lookup(t, same_key), e);
    g_hash_table_remove(t, key);
  }
  g_hash_table_remove(e->id_table, &index);
  acfg_elem_dependency *dep = acfg_elem_dependency_create(1, 2, 1, nullptr);
  ASSERT_NE(dep, nullptr);
  EXPECT_EQ(dep->dep_uuid, 1u);
  EXPECT_EQ(dep->next, nullptr);
  e->deps = dep;
  acfg_element_info_cleanup(e);
}

TEST_F(ReuseCacheTest, HoldsNoMoreThanItsLimit) {
  for (const size_t limit : {size_t{0}, size_t{2000}, size_t{40000}}) {
    acfg_reuse_cache_limit_set(limit);
    acfg_reuse_cache_empty();
    tree_released(100);
    EXPECT_LE(acfg_reuse_cache_bytes(), limit) << limit;
    if (limit != 0) {
      EXPECT_GT(acfg_reuse_cache_bytes(), limit / 2) << limit;
    }
  }
}

TEST_F(ReuseCacheTest, LoweringTheLimitBelowWhatItHoldsEmptiesIt) {
  tree_released(10);
  const size_t held = acfg_reuse_cache_bytes();
  ASSERT_GT(held, 0u);
  acfg_reuse_cache_limit_set(held);
  EXPECT_EQ(acfg_reuse_cache_bytes(), held);
  acfg_reuse_cache_limit_set(held - 1);
  EXPECT_EQ(acfg_reuse_cache_bytes(), 0u);
}

// Each thread has a cache of its own; a limit lowered on one thread reaches another's cache
// with that thread's next release.
TEST_F(ReuseCacheTest, AnotherThreadsCacheFollowsTheLimitAtItsNextRelease) {
  std::binary_semaphore go(0), done(0);
  size_t filled = 0, before_release = 0, after_release = 0;
  std::thread other([&] {
    Tree first = tree_of(50), second = tree_of(50);
    first.reset();
    filled = acfg_reuse_cache_bytes();
    done.release();
    go.acquire();
    before_release = acfg_reuse_cache_bytes();
    second.reset();
    after_release = acfg_reuse_cache_bytes();
  });
  done.acquire();
  ASSERT_GT(filled, 0u);
  EXPECT_EQ(acfg_reuse_cache_bytes(), 0u);  // this thread's cache is not the other's
  const size_t limit = filled / 4;
  acfg_reuse_cache_limit_set(limit);
  go.release();
  other.join();
  EXPECT_EQ(before_release, filled);  // nothing changes on the other thread until it releases
  EXPECT_LE(after_release, limit);
  EXPECT_GT(after_release, limit / 2);
}

// The keys, texts and key records of released key and key-string entries come back,
// emptied and filled anew, as the entries that the library's operations add next.
TEST_F(ReuseCacheTest, ValuesOfReleasedEntriesComeBackAsNew) {
  {
    Tree old = tree_new();
    acfg_elem_info *e = elem_add(old.get(), 5, 1);
    keystr_add(e, std::string(20, 'k').c_str(), std::string(300, 'y').c_str());
    key_add(e, "vlan 10\n", 10, std::string(300, 'z').c_str());
  }
  const size_t held = acfg_reuse_cache_bytes();
  ASSERT_GT(held, 0u);
  Tree tree = tree_new();
  acfg_elem_info *e = elem_add(tree.get(), 5, 1);
  ASSERT_EQ(acfg_elem_key_str_add_indent(tree.get(), 1, "ks", "kt\n", 0), ACFG_OK);
  GString *lines = g_string_new("vlan 20\n");
  const acfg_key_info info{20, lines};
  ASSERT_EQ(acfg_elem_key_add_indent(tree.get(), 1, "vlan 20\n", &info), ACFG_OK);
  g_string_free(lines, TRUE);
  gpointer stored_key = nullptr, stored_text = nullptr;
  ASSERT_TRUE(g_hash_table_lookup_extended(e->keystr_table, "ks", &stored_key, &stored_text));
  EXPECT_STREQ(static_cast<const char *>(stored_key), "ks");
  const auto *text = static_cast<const GString *>(stored_text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->str, "kt\n");
  EXPECT_EQ(text->len, 3u);
  const auto *key =
      static_cast<const acfg_key_info *>(g_hash_table_lookup(e->key_table, "vlan 20\n"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->id, 20u);
  EXPECT_STREQ(key->lines->str, "vlan 20\n");
  EXPECT_EQ(key->lines->len, 8u);
  EXPECT_LT(acfg_reuse_cache_bytes(), held);
}

// Only the tables that acfg_elem_info_create made go back to the cache: one put in their
// place may have other functions.
TEST_F(ReuseCacheTest, ReplacedTableIsNotKept) {
  acfg_elem_info *made = acfg_elem_info_create(5, 1, 0, nullptr);
  acfg_element_info_cleanup(made);
  const size_t all_kept = acfg_reuse_cache_bytes();
  acfg_reuse_cache_empty();

  acfg_elem_info *replaced = acfg_elem_info_create(5, 1, 0, nullptr);
  GHashTable *original = replaced->key_table;
  replaced->key_table = g_hash_table_new(g_direct_hash, g_direct_equal);
  g_hash_table_destroy(original);
  acfg_element_info_cleanup(replaced);
  EXPECT_LT(acfg_reuse_cache_bytes(), all_kept);
  EXPECT_GT(acfg_reuse_cache_bytes(), 0u);
}

}  // namespace
}  // namespace acfg_test
