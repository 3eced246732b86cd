// The exported feature tables, read as their consumers read them: arrays of 32-bit words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "acfg/dispatch.h"

namespace {

// Expected contents, one line per listed feature: "uuid/elem ..." for the feature table,
// "sap ..." for the SAP table. Features not listed are all zero.
struct FeatureRow {
  int feature;
  const char *pairs;
};
constexpr FeatureRow kFeatureRows[] = {
    {1, "435/0 488/0"},
    {2, "26/0 24/0"},
    {3, "180/2 180/4 180/5"},
    {4, "11/0 68/0 115/0"},
    {5, "706/0 713/0"},
    {6, "593/0 303/4 261/0"},
    {7, "306/0 678/0 666/3 666/5 194/0"},
    {8, "303/0 261/0"},
    {9, "306/0 223/0 383/0 473/0 445/0"},
    {10, "261/0 733/0"},
    {11, "261/0 305/0 508/0 291/0 445/0 1347/0 278/0 93/0"},
    {12, "261/0"},
    {13, "473/0 223/0 383/0"},
    {14, "38/0 223/0 383/0 386/0 570/50 570/61"},
    {15, "383/0 306/0 223/0 410/0 1251/0 678/0 656/1 666/3 666/5 261/0 380/0 445/0 305/0"},
    {16, "383/0 306/0 223/0 410/0 261/0 380/0 445/0 305/0"},
    {18, "1251/0 1198/0"},
    {19, "473/0 570/39 570/42 570/40 570/80 570/81 570/82 570/83 570/84 570/78 570/91"},
    {20, "38/0 386/0 570/50 570/61"},
    {21, "1185/0"},
};

struct SapRow {
  int feature;
  const char *saps;
  uint32_t flag;
};
constexpr SapRow kSapRows[] = {
    {1, "357 387", 1},
    {2, "39", 0},
    {4, "26 70", 0},
    {5, "493 497", 0},
    {6, "171 450 296", 1},
    {7, "175 619 121", 1},
    {8, "450 296", 1},
    {9, "175 76 167 1252 377", 0},
    {10, "296 711", 0},
    {11, "296 348 285 1252 1412 260 1253", 1},
    {12, "296", 0},
    {13, "377 76 167", 0},
    {14, "351 76 167 424", 0},
    {15, "167 175 76 221 1304 296 210 1252 348", 0},
    {16, "167 175 76 221 296 210 1252 348", 0},
    {17, "619 608 612", 1},
    {18, "1304 1237", 0},
    {19, "377 424", 0},
    {20, "351 424", 0},
};

constexpr size_t kFeatureRowWords = 33;  // feature number, 16 (uuid, element id) pairs
constexpr size_t kSapRowWords = 12;      // feature number, 10 SAPs, flag

// The words of a whole table, as a program reading the exported array sees them.
std::vector<uint32_t> table_words(const void *table, size_t bytes) {
  std::vector<uint32_t> words(bytes / 4);
  std::memcpy(words.data(), table, bytes);
  return words;
}

// The numbers of a row line, with '/' read as a separator.
std::vector<uint32_t> numbers(std::string text) {
  for (char &c : text)
    if (c == '/') c = ' ';
  std::istringstream in(text);
  std::vector<uint32_t> out;
  for (uint32_t n; in >> n;) out.push_back(n);
  return out;
}

// Expected words of every row of a table: the feature number, the listed values, zeros up
// to the last slot, then the trailer (the SAP flag).
template <typename Row, typename Fill>
std::vector<uint32_t> expected_words(size_t rows, size_t row_words, const Row &listed, Fill fill) {
  std::vector<uint32_t> words(rows * row_words, 0);
  for (size_t i = 0; i < rows; ++i) words[i * row_words] = static_cast<uint32_t>(i);
  for (const auto &row : listed) fill(row, &words[row.feature * row_words]);
  return words;
}

TEST(ShowTables, RowCountsDiffer) {
  EXPECT_EQ(sizeof show_feature_table, 22u * 132u);
  EXPECT_EQ(sizeof show_sap_table, 21u * 48u);
}

TEST(ShowTables, EveryRowStartsWithItsFeatureNumber) {
  const auto features = table_words(show_feature_table, sizeof show_feature_table);
  for (size_t i = 0; i < 22; ++i) EXPECT_EQ(features[i * kFeatureRowWords], i) << "row " << i;
  const auto saps = table_words(show_sap_table, sizeof show_sap_table);
  for (size_t i = 0; i < 21; ++i) EXPECT_EQ(saps[i * kSapRowWords], i) << "row " << i;
}

TEST(ShowTables, FeatureTableHoldsExactlyTheListedElements) {
  const auto expected = expected_words(22, kFeatureRowWords, kFeatureRows,
                                       [](const FeatureRow &row, uint32_t *words) {
                                         const auto pairs = numbers(row.pairs);
                                         ASSERT_LE(pairs.size(), 32u);
                                         std::copy(pairs.begin(), pairs.end(), words + 1);
                                       });
  const auto actual = table_words(show_feature_table, sizeof show_feature_table);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t w = 0; w < actual.size(); ++w)
    EXPECT_EQ(actual[w], expected[w])
        << "feature " << w / kFeatureRowWords << ", word " << w % kFeatureRowWords;
}

TEST(ShowTables, SapTableHoldsExactlyTheListedSapsAndFlags) {
  const auto expected =
      expected_words(21, kSapRowWords, kSapRows, [](const SapRow &row, uint32_t *words) {
        const auto saps = numbers(row.saps);
        ASSERT_LE(saps.size(), 10u);
        std::copy(saps.begin(), saps.end(), words + 1);
        words[11] = row.flag;
      });
  const auto actual = table_words(show_sap_table, sizeof show_sap_table);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t w = 0; w < actual.size(); ++w)
    EXPECT_EQ(actual[w], expected[w])
        << "feature " << w / kSapRowWords << ", word " << w % kSapRowWords;
}

}  // namespace
