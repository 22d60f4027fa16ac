// The editor's reading of dates and its handling of category lists, over
// tables of what users type, and the names it offers from a real store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pim/store.h"
#include "pim/editor/task_editor_categories.h"
#include "pim/editor/task_editor_dates.h"
#include "pimstore.h"
#include "temp_folder.h"

namespace {

// Checks the editor's helpers that need no window: reading and writing days, joining a name to a
// category list, and collecting the names a store has in use. The first three work on plain values
// fed from tables, while the last opens a real store in a temporary folder. Narrow keeps the low
// byte of each UTF-16 unit, which is enough for failure labels but not for comparing text.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

TEST(EditorDates, TypedTextIsReadAsADayOrRefused) {
  struct Case {
    std::u16string_view text;
    std::optional<DATE> day;
  };
  // A blank text is a valid answer, NO_DATE, while nullopt means refused. Days count from
  // 1899-12-30 as 0, so 2026-03-05 is 46086 and ten days later is 46096.
  const Case cases[] = {
      {u"2026-03-15", 46096},
      {u"2026-3-5", 46086},
      {u"  2026-03-05 ", 46086},
      {u"", NO_DATE},
      {u"   ", NO_DATE},
      {u"1899-12-30", 0},
      {u"1899-12-29", -1},
      {u"0100-01-01", -657434},
      {u"2024-02-29", 45351},   // a leap day
      {u"4500-12-31", 949997},  // the last day before the store's "no date"
      {u"2026-02-30", std::nullopt},
      {u"2025-02-29", std::nullopt},
      {u"1900-02-29", std::nullopt},
      {u"2026-13-01", std::nullopt},
      {u"2026-00-10", std::nullopt},
      {u"2026-01-00", std::nullopt},
      {u"2026-01-32", std::nullopt},
      {u"4501-01-01", std::nullopt},
      {u"0099-12-31", std::nullopt},
      {u"tomorrow", std::nullopt},
      {u"26-03-15", std::nullopt},
      {u"20260-3-15", std::nullopt},
      {u"2026-003-15", std::nullopt},
      {u"2026/03/15", std::nullopt},
      {u"2026-03-15x", std::nullopt},
      {u"2026-03-", std::nullopt},
      {u"2026 03 15", std::nullopt},
      {u"+2026-03-15", std::nullopt},
      {u"２０２６-03-15", std::nullopt},   // fullwidth digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(pim::ParseDay(c.text), c.day);
  }
}

TEST(EditorDates, DaysAreShownInTheFormTheyAreRead) {
  // Both ends of the accepted range are here; the low one, -657434, needs its year padded to give
  // the ten characters of 0100-01-01.
  for (DATE day : {46096.0, 0.0, -1.0, -657434.0, 45351.0, 949997.0}) {
    std::u16string text = pim::FormatDay(day);
    EXPECT_EQ(text.size(), 10u) << day;
    EXPECT_EQ(pim::ParseDay(text), day) << Narrow(text);
  }
  EXPECT_EQ(pim::FormatDay(46096), u"2026-03-15");
  EXPECT_EQ(pim::FormatDay(NO_DATE), u"");
  EXPECT_EQ(pim::FormatDay(1e12), u"");   // names no day
}

TEST(EditorCategories, AChosenNameIsAddedOnce) {
  struct Case {
    std::u16string_view list, name, result;
  };
  // What is added depends on how the list ends: a comma and a blank after a name, only the missing
  // part after a trailing comma. Names are compared without the blanks around them.
  const Case cases[] = {
      {u"", u"Home", u"Home"},
      {u"  ", u"Home", u"Home"},
      {u"Work", u"Home", u"Work, Home"},
      {u"Work, ", u"Home", u"Work, Home"},
      {u"Work,", u"Home", u"Work, Home"},
      {u"Work,Home", u"Home", u"Work,Home"},      // already there: the text stays as typed
      {u" Home ,Work", u"Home", u" Home ,Work"},
      {u"home", u"Home", u"home, Home"},          // another name: case counts
      {u"Work", u"", u"Work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.list) + " + " + Narrow(c.name));
    EXPECT_EQ(pim::WithCategory(c.list, c.name), c.result);
  }
}

TEST(EditorCategories, TheStoreOffersEveryNameInUseOnceInReadingOrder) {
  TempFolder folder;
  HRESULT hr = E_FAIL;
  auto store = pim::Store::Open(folder.Path() + "/pim.sqlite", &hr, nullptr);
  ASSERT_TRUE(store);
  // The old entry shows that the call empties the vector even when the store has no tasks.
  std::vector<std::u16string> names{u"stale"};
  EXPECT_EQ(pim::UsedCategories(*store, &names), S_OK);
  EXPECT_TRUE(names.empty());

  for (std::u16string_view categories : {u"Work, home", u"", u"Home,,Zebra ,  Work", u"école", u"Ecole"}) {
    pim::TaskFields task;
    task.categories = categories;
    LONG oid = 0;
    ASSERT_EQ(store->CreateTask(task, &oid), S_OK);
  }
  EXPECT_EQ(pim::UsedCategories(*store, &names), S_OK);
  // Work is used twice and comes once, and the empty piece in "Home,,Zebra" is dropped. Plain code
  // unit order would put home and école after Zebra, so case and accent may only break ties.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Ecole", u"école", u"Home", u"home", u"Work", u"Zebra"}));
}

}  // namespace
