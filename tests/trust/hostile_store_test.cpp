// A store whose texts are hostile: subjects and category lists of 10,000
// characters, control characters, lone surrogates, U+0001 and commas in
// names. The list is rebuilt from it without a fault and within its bounds:
// rows of at most 84 characters, a category table of at most 100 entries of
// at most 74, and no row cut inside a surrogate pair.
#include <string>

#include "core/category_table.h"
#include "core/filters.h"
#include "core/task_list.h"
#include "program/program_fixture.h"

namespace program_test {
namespace {

bool SplitsAPair(const std::u16string& text) {
  return !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF;
}

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

class HostileStoreTest : public ProgramTest {};

TEST_F(HostileStoreTest, ListsEveryTaskWithinItsBounds) {
  std::u16string longName(10000, u'w');
  std::u16string pairs;
  for (int i = 0; i < 5000; ++i) pairs += u"\U0001F600";
  std::u16string manyNames;
  for (int i = 0; i < 300; ++i) manyNames += u"name" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                              std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) + u", ";
  const TaskSpec tasks[] = {
      {.subject = longName, .categories = longName},
      {.subject = pairs, .importance = olImportanceHigh, .categories = pairs},
      {.subject = std::u16string(u"\x0001\x0002\t\r\n\x001B[2J", 10) + longName, .categories = u"\x0001, \x0001,,"},
      {.subject = std::u16string(1, u'\xD800') + u" lone high", .categories = std::u16string(1, u'\xDC00')},
      {.subject = u"lone low " + std::u16string(1, u'\xDFFF'), .importance = olImportanceLow,
       .categories = std::u16string(73, u'x') + std::u16string(1, u'\xD83D') + u"\xDE00"},
      {.subject = u"", .categories = manyNames},
      {.subject = u"\"quoted\" %s %n \\", .categories = std::u16string(10000, u',')},
      {.subject = std::u16string(84, u'\xDC00'), .categories = std::u16string(10000, u' '), .complete = true},
  };
  for (const TaskSpec& task : tasks) Seed(task);
  Open();

  ListState list = d().Run([] {
    ResetFilters();   // every task, complete or not, gets a row
    return ReadList();
  });
  ASSERT_EQ(list.rows.size(), std::size(tasks));
  for (const Row& row : list.rows) {
    EXPECT_LE(row.text.size(), 84u);
    EXPECT_FALSE(SplitsAPair(row.text)) << row.oid;
  }
  int count = d().Run([] { return categoryCount; });
  EXPECT_EQ(count, CategoryTableSize);   // the 300 names fill the table; the rest are dropped
  for (int i = 0; i < count; ++i) {
    EXPECT_LE(Length(CategoryTable[i]), 74u) << i;
    EXPECT_FALSE(SplitsAPair(CategoryTable[i])) << i;
  }

  // Every category of the table, as the filter, rebuilds within the same bounds.
  for (int i = 0; i < count; ++i) {
    ListState filtered = d().Run([i] {
      CopyCut(categoryFilter, CategoryTable[i], TextChars);
      RebuildTaskList(-1, false);
      return ReadList();
    });
    EXPECT_LE(filtered.rows.size(), std::size(tasks));
    for (const Row& row : filtered.rows) EXPECT_LE(row.text.size(), 84u);
  }
}

}  // namespace
}  // namespace program_test
