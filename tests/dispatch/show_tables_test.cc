// The exported feature tables as a program that presents the configuration by feature
// meets them: found by name in the loaded library, their exported sizes, rows it can walk
// (each row's first word its feature number, used slots first and empty ones after), and
// the answers to the questions it asks of them. The tables are deployment data, written
// once in src/dispatch/show_tables.cc; this test copies none of it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <vector>

#include "acfg/dispatch.h"

namespace {

// The table the dynamic linker finds under name, and the size its symbol exports.
struct Exported {
  const void *address;
  size_t size;
};

Exported exported(const char *name) {
  void *address = dlsym(RTLD_DEFAULT, name);
  Dl_info info{};
  void *symbol = nullptr;
  if (address == nullptr || dladdr1(address, &info, &symbol, RTLD_DL_SYMENT) == 0 ||
      symbol == nullptr)
    return {nullptr, 0};
  return {address, static_cast<const ElfW(Sym) *>(symbol)->st_size};
}

// The slots of a row that precede its first empty one, and whether any later slot is used.
template <typename Slot, typename Empty>
std::vector<Slot> used_slots(const Slot *slots, size_t count, Empty empty, bool *gap) {
  std::vector<Slot> used;
  size_t i = 0;
  for (; i < count && !empty(slots[i]); ++i) used.push_back(slots[i]);
  *gap = false;
  for (; i < count; ++i)
    if (!empty(slots[i])) *gap = true;
  return used;
}

TEST(ShowTables, ExportedByNameWithTheirRowsAndSizes) {
  const Exported features = exported("show_feature_table");
  const Exported saps = exported("show_sap_table");
  EXPECT_EQ(features.address, static_cast<const void *>(show_feature_table));
  EXPECT_EQ(saps.address, static_cast<const void *>(show_sap_table));
  EXPECT_EQ(features.size, ACFG_SHOW_FEATURE_ROWS * sizeof(acfg_show_feature_entry));
  EXPECT_EQ(saps.size, ACFG_SHOW_SAP_ROWS * sizeof(acfg_show_sap_entry));
}

// Every row can be walked the same way: its number first, used slots packed in front.
TEST(ShowTables, RowsAreNumberedAndTheirSlotsPacked) {
  auto no_elem = [](const acfg_show_elem_ref &r) { return r.uuid == 0 && r.elem_id == 0; };
  for (int32_t row = 0; row < ACFG_SHOW_FEATURE_ROWS; ++row) {
    SCOPED_TRACE(row);
    const acfg_show_feature_entry &entry = show_feature_table[row];
    EXPECT_EQ(entry.feature, row);
    bool gap = true;
    for (const acfg_show_elem_ref &ref :
         used_slots(entry.elems, ACFG_SHOW_FEATURE_ELEMS, no_elem, &gap))
      EXPECT_NE(ref.uuid, 0u);  // an element of component 0 would read as an empty slot
    EXPECT_FALSE(gap);
  }
  for (int32_t row = 0; row < ACFG_SHOW_SAP_ROWS; ++row) {
    SCOPED_TRACE(row);
    const acfg_show_sap_entry &entry = show_sap_table[row];
    EXPECT_EQ(entry.feature, row);
    bool gap = true;
    const auto asked = used_slots(
        entry.saps, ACFG_SHOW_SAP_SLOTS, [](uint32_t sap) { return sap == 0; }, &gap);
    EXPECT_FALSE(gap);
    EXPECT_TRUE(entry.flag == 0 || entry.flag == 1);
    if (asked.empty()) {
      EXPECT_EQ(entry.flag, 0u);
    }
  }
}

// Row 0 is no feature: it names no element and no service.
TEST(ShowTables, FeatureZeroIsEmpty) {
  for (const acfg_show_elem_ref &ref : show_feature_table[0].elems) {
    EXPECT_EQ(ref.uuid, 0u);
    EXPECT_EQ(ref.elem_id, 0u);
  }
  for (uint32_t sap : show_sap_table[0].saps) EXPECT_EQ(sap, 0u);
}

}  // namespace
