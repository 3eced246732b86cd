// Release pass: every block of a tree is freed exactly once. Without the address
// sanitizer, this program replaces the C library's allocator entry points with counting
// ones, so that a block left over or freed twice shows in the count of live blocks; with
// it, the sanitizer stops the program on a double free and fails it on a leak.
#include <gtest/gtest.h>

#include <cstddef>

#include "acfg/encode.h"
#include "acfg/reuse.h"
#include "support/tree_builder.h"

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
}

namespace {
long live_blocks = 0;  // blocks allocated and not yet freed, counted in all of the program
}

extern "C" void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  if (p != nullptr) ++live_blocks;
  return p;
}
extern "C" void *calloc(size_t count, size_t n) {
  void *p = __libc_calloc(count, n);
  if (p != nullptr) ++live_blocks;
  return p;
}
extern "C" void *realloc(void *old, size_t n) {
  void *p = __libc_realloc(old, n);
  if (old == nullptr && p != nullptr) ++live_blocks;
  if (old != nullptr && n == 0) --live_blocks;
  return p;
}
extern "C" void free(void *p) {
  if (p != nullptr) --live_blocks;
  __libc_free(p);
}
#endif

namespace acfg_test {
namespace {

// Live blocks of the program, or 0 where the sanitizer keeps the books.
long blocks_in_use() {
#if !defined(__SANITIZE_ADDRESS__)
  return live_blocks;
#else
  return 0;
#endif
}

// A tree with content of every kind, on both kinds of per-interface entries, with is_tlv
// saying the opposite of what the tables hold on two of the elements, and entries of
// both kinds that the generator put in itself.
void tree_fill(acfg_service_info *hdl) {
  const Bytes message = command_message(120);
  acfg_elem_info *texts = elem_add(hdl, 5, 1);
  g_string_append(texts->text, "hostname sw\n");
  acfg_elem_dependency_add(hdl, 1, 30, 2);
  acfg_elem_intf_dependency_add(hdl, 1, 40);
  saved_copy_set(texts, message);
  text_entry_add(texts, 1, "a");
  text_entry_add(texts, 2, "b");
  keystr_add(texts, "ks", "kt");
  key_add(texts, "vlan 10\n", 10, "");

  acfg_elem_info *messages = elem_add(hdl, 5, 2);
  message_entry_add(messages, 3, &message);
  message_entry_add(messages, 4, nullptr);
  key_add(messages, "k", 0, "k");
  messages->is_tlv = 0;

  acfg_elem_info *texts_marked = elem_add(hdl, 5, 3);
  text_entry_add(texts_marked, 5, "c");
  texts_marked->is_tlv = 1;

  // Filled by the generator itself, which says what the table holds only through is_tlv.
  acfg_elem_info *messages_by_hand = elem_add(hdl, 5, 4);
  g_hash_table_insert(messages_by_hand->id_table, ifindex_key(6), copy_block(message) + 44);
  messages_by_hand->is_tlv = 1;
  acfg_elem_info *texts_by_hand = elem_add(hdl, 5, 5);
  g_hash_table_insert(texts_by_hand->id_table, ifindex_key(7), g_string_new("d"));
}

// Runs the test body with the reuse cache off, so that a release frees every block.
class ReleaseWithoutCache : public testing::Test {
 protected:
  void SetUp() override { acfg_reuse_cache_limit_set(0); }
  void TearDown() override { acfg_reuse_cache_limit_set(ACFG_REUSE_CACHE_LIMIT_DEFAULT); }
};

TEST_F(ReleaseWithoutCache, EveryBlockOfTheTreeIsFreedOnce) {
  // GLib sets up process-wide state on first use; a first round leaves only the tree.
  for (int round = 0; round < 2; ++round) {
    const long before = blocks_in_use();
    acfg_service_info *hdl = nullptr;
    acfg_hdl_init(&hdl);
    ASSERT_NE(hdl, nullptr);
    tree_fill(hdl);
    const long built = blocks_in_use();
    acfg_service_info_cleanup(hdl);
    if (round == 1) {
      EXPECT_EQ(blocks_in_use(), before) << "blocks of the tree: " << built - before;
    }
  }
}

// With the cache on, what a release keeps is freed by emptying the cache: no block of the
// tree is lost, and none is freed twice when a tree built from the cache is released.
TEST(Release, EmptiedCacheHoldsNoBlockOfTheTree) {
  acfg_reuse_cache_empty();
  for (int round = 0; round < 3; ++round) {
    const long before = blocks_in_use();
    for (int tree = 0; tree < 2; ++tree) {  // the second is built from what the first left
      acfg_service_info *hdl = nullptr;
      acfg_hdl_init(&hdl);
      ASSERT_NE(hdl, nullptr);
      tree_fill(hdl);
      acfg_service_info_cleanup(hdl);
      EXPECT_GT(acfg_reuse_cache_bytes(), 0u);
    }
    acfg_reuse_cache_empty();
    EXPECT_EQ(acfg_reuse_cache_bytes(), 0u);
    if (round != 0) {
      EXPECT_EQ(blocks_in_use(), before);
    }
  }
}

TEST(Release, DependencyCleanupEmptiesTheList) {
  Tree tree = tree_new();
  acfg_elem_info *e = elem_add(tree.get(), 5, 1);
  acfg_elem_dependency_add(tree.get(), 1, 30, 2);
  acfg_elem_dependency_add(tree.get(), 1, 31, 2);
  acfg_elem_dependency_cleanup(e);
  EXPECT_EQ(e->deps, nullptr);
  EXPECT_EQ(acfg_elem_dependency_info_tlv_size_get(e), 0u);
}

// The walkers remove their entry and accept entries without a value.
TEST(Release, WalkersRemoveEntriesWithOrWithoutValue) {
  struct Case {
    GHRFunc walker;
    gpointer value;
  };
  auto *info = static_cast<acfg_key_info *>(calloc(1, sizeof(acfg_key_info)));
  info->lines = g_string_new("x");
  auto *info_no_lines = static_cast<acfg_key_info *>(calloc(1, sizeof(acfg_key_info)));
  const Case cases[] = {
      {acfg_filter_str_cleanup, g_string_new("a")},
      {acfg_filter_str_cleanup, nullptr},
      {acfg_filter_keystr_cleanup, g_string_new("b")},
      {acfg_filter_keystr_cleanup, nullptr},
      {acfg_filter_key_cleanup, info},
      {acfg_filter_key_cleanup, info_no_lines},
      {acfg_filter_key_cleanup, nullptr},
  };
  for (const Case &c : cases) EXPECT_TRUE(c.walker(strdup("key"), c.value, nullptr));
}

// acfg_filter_tlv_cleanup frees the key alone: the value is still the caller's.
TEST(Release, TlvCleanupFreesTheKeyOnly) {
  GString *value = g_string_new("kept");
  EXPECT_TRUE(acfg_filter_tlv_cleanup(ifindex_key(1), value, nullptr));
  EXPECT_STREQ(value->str, "kept");
  g_string_free(value, TRUE);
}

}  // namespace
}  // namespace acfg_test
