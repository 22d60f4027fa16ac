// Collecting category names into the table, its limits and its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/category_table.h"

namespace {

std::vector<std::u16string> Names() {
  std::vector<std::u16string> names;
  for (int i = 2; i < categoryCount; ++i) names.emplace_back(CategoryTable[i]);
  return names;
}

class CategoryTableTest : public ::testing::Test {
 protected:
  void SetUp() override { SeedCategoryTable(); }
};

TEST_F(CategoryTableTest, SeedsTheTwoFixedEntries) {
  EXPECT_EQ(categoryCount, 2);
  EXPECT_EQ(std::u16string(CategoryTable[0]), u"");
  EXPECT_EQ(std::u16string(CategoryTable[1]), u"\u0001");
}

TEST_F(CategoryTableTest, SplitsListsTheWayTheStoreWritesThem) {
  const std::pair<const char16_t*, std::vector<std::u16string>> cases[] = {
      {u"Work, Home", {u"Work", u"Home"}},
      {u"Work,  Home", {u"Work", u"Home"}},
      {u"Work,Home", {u"Work", u"Home"}},
      {u"Work , Home", {u"Work ", u"Home"}},
      {u" Work", {u" Work"}},
      {u",,Work,,", {u"Work"}},
      {u", ,", {}},
      {u"Work, , Home ,", {u"Work", u"Home "}},
      {u"", {}},
      {nullptr, {}},
  };
  for (const auto& [list, names] : cases) {
    SeedCategoryTable();
    CollectCategories(list);
    EXPECT_EQ(Names(), names) << (list ? std::u16string(list).size() : 0);
  }
}

TEST_F(CategoryTableTest, KeepsCaseDistinctNamesApartAndDropsExactRepeats) {
  CollectCategories(u"Work, Home");
  CollectCategories(u"work, Home, Work");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Work", u"Home", u"work"}));
}

TEST_F(CategoryTableTest, StoresLongNamesCutAndComparesTheCutForm) {
  std::u16string longName(80, u'x');
  CollectCategories(longName.c_str());
  CollectCategories((std::u16string(74, u'x') + u"y").c_str());
  ASSERT_EQ(Names(), std::vector<std::u16string>{std::u16string(74, u'x')});
  // A cut through a surrogate pair takes the whole character away.
  SeedCategoryTable();
  CollectCategories((std::u16string(73, u'a') + u"\U0001F600").c_str());
  EXPECT_EQ(Names(), std::vector<std::u16string>{std::u16string(73, u'a')});
  CollectCategories(std::u16string(73, u'a').c_str());   // the same name as cut
  EXPECT_EQ(Names(), std::vector<std::u16string>{std::u16string(73, u'a')});
  // The same cut when the name is one piece of a longer list.
  SeedCategoryTable();
  CollectCategories((std::u16string(73, u'a') + u"\U0001F600, b").c_str());
  EXPECT_EQ(Names(), (std::vector<std::u16string>{std::u16string(73, u'a'), u"b"}));
}

TEST_F(CategoryTableTest, HoldsAtMost98NamesAndDropsTheRestOfTheRebuild) {
  std::u16string list;
  for (int i = 0; i < 98; ++i) list += u"n" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                       std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u", ";
  CollectCategories(list.c_str());
  ASSERT_EQ(categoryCount, 100);
  CollectCategories(u"Another, yet another");
  EXPECT_EQ(categoryCount, 100);
  EXPECT_EQ(Names().back(), u"nDt");
}

TEST_F(CategoryTableTest, FindsNamesAfterTheTableIsSortedOrSetBackAsARebuildDoes) {
  CollectCategories(u"Zeta, Beta, Alpha");
  SortCategoryTable();
  CollectCategories(u"Beta, Gamma, Zeta, Alpha");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Zeta", u"Gamma"}));
  // The rebuild sets the count back without seeding; the names before are gone.
  categoryCount = 2;
  CollectCategories(u"Gamma, Delta, Gamma");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Gamma", u"Delta"}));
  // A name that is one of the fixed entries' texts is found as such.
  CollectCategories(u"\u0001");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Gamma", u"Delta"}));
}

TEST_F(CategoryTableTest, SortsNamesWithoutCaseAfterTheFixedEntries) {
  CollectCategories(u"work, Banana, apple, Work");
  SortCategoryTable();
  EXPECT_EQ(std::u16string(CategoryTable[0]), u"");
  EXPECT_EQ(std::u16string(CategoryTable[1]), u"\u0001");
  auto names = Names();
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], u"apple");
  EXPECT_EQ(names[1], u"Banana");
  // The two spellings of work may stand in either order.
  EXPECT_TRUE((names[2] == u"work" && names[3] == u"Work") || (names[2] == u"Work" && names[3] == u"work"));
}

}  // namespace
