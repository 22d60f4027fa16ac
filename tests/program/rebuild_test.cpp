// The rebuild over a real store: order, counts, the row cap, markers, the
// category table and every selection rule.
#include <string>
#include <vector>

#include "core/category_table.h"
#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "program/program_fixture.h"

using namespace program_test;

namespace {

// The tests check inside Run because the core's globals and the list box belong to the UI thread,
// and no change message can rebuild the list halfway through the checks.
class RebuildTest : public ProgramTest {};

std::vector<std::u16string> Texts(const ListState& list) {
  std::vector<std::u16string> texts;
  for (const auto& row : list.rows) texts.push_back(row.text);
  return texts;
}

TEST_F(RebuildTest, AnEmptyFolderGivesNoRowsNoCountsAndNoSelection) {
  Open();
  d().Run([] {
    auto list = ReadList();
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(selectedRow, -1);
    EXPECT_EQ(listedCount, 0);
    EXPECT_EQ(totalTasks, 0);
    EXPECT_EQ(activeTasks, 0);
    EXPECT_EQ(highPriorityTasks, 0);
    // The two entries present without any task: the empty name and the one for no category.
    EXPECT_EQ(categoryCount, 2);
  });
}

TEST_F(RebuildTest, ListsHighThenNormalThenLowEachBySubject) {
  Seed({.subject = u"beta", .importance = olImportanceLow});
  Seed({.subject = u"zeta", .importance = olImportanceHigh});
  Seed({.subject = u"alpha", .importance = olImportanceNormal});
  Seed({.subject = u"Apple", .importance = olImportanceHigh});
  Seed({.subject = u"aardvark", .importance = olImportanceLow});
  Open();
  d().Run([] {
    auto list = ReadList();
    // Importance outranks the subject: "aardvark" would come first by name but is low, so it
    // follows every high and normal task. The prefixes are "+ " for high, three spaces for normal
    // and "-- " for low.
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"+ Apple", u"+ zeta", u"   alpha", u"-- aardvark", u"-- beta"}));
    ASSERT_EQ(listedCount, 5);
    // The oid array and the item data of the rows must name the same task at each index.
    for (int k = 0; k < listedCount; ++k) EXPECT_EQ(ListedTasks[k], list.rows[k].oid);
    EXPECT_EQ(list.selected, 0);
  });
}

TEST_F(RebuildTest, HiddenTasksStillCountAndGiveTheirCategories) {
  Seed({.subject = u"urgent", .importance = olImportanceHigh, .categories = u"Work, Home"});
  Seed({.subject = u"done", .importance = olImportanceHigh, .categories = u"Garden", .complete = true});
  Seed({.subject = u"later", .importance = olImportanceLow, .start = Today + 3});
  Open();
  d().Run([] {
    // "done" is hidden by the status filter and "later", which starts in three days, by the date
    // filter.
    EXPECT_EQ(Texts(ReadList()), (std::vector<std::u16string>{u"+ urgent"}));
    EXPECT_EQ(totalTasks, 3);
    // "urgent" and "later" are active. Of the two high tasks only "urgent" counts as high
    // priority, because "done" is completed.
    EXPECT_EQ(activeTasks, 2);
    EXPECT_EQ(highPriorityTasks, 1);

    statusFilter = StatusCompleted;
    RebuildTaskList(-1, false);
    EXPECT_EQ(Texts(ReadList()), (std::vector<std::u16string>{u"+ [c] done"}));
    // Changing the filter swaps the rows but leaves the counts as they were.
    EXPECT_EQ(activeTasks, 2);
    EXPECT_EQ(highPriorityTasks, 1);
    // The two fixed entries plus three names. They stand in name order, not in the order of the
    // tasks' own lists, and "Work, Home" gives two names although its task is now hidden.
    ASSERT_EQ(categoryCount, 5);
    EXPECT_EQ(std::u16string(CategoryTable[2]), u"Garden");
    EXPECT_EQ(std::u16string(CategoryTable[3]), u"Home");
    EXPECT_EQ(std::u16string(CategoryTable[4]), u"Work");
  });
}

TEST_F(RebuildTest, RowsShowTheMarkersAndTheSubjectAsStored) {
  Seed({.subject = u"plain"});
  Seed({.subject = u"every",
        .importance = olImportanceHigh,
        .start = Today + 1,
        .due = Today - 1,
        .complete = true,
        .recurring = true});
  // Noon today is neither overdue nor in the future: whole days are compared, so this row gets no
  // [d] or [f].
  Seed({.subject = u"today", .start = Today + 0.5, .due = Today + 0.5});
  Seed({.subject = u""});
  Open();
  d().Run([] {
    // "every" is completed and starts tomorrow, so both default filters would hide it.
    statusFilter = StatusAll;
    dateFilter = DateAll;
    RebuildTaskList(-1, false);
    // An empty subject leaves just the three-space prefix and sorts before the other normal tasks.
    EXPECT_EQ(Texts(ReadList()), (std::vector<std::u16string>{u"+ [d] [f] [r] [c] every", u"   ", u"   plain",
                                                              u"   today"}));
  });
}

TEST_F(RebuildTest, TheTextFilterLooksAtTheWholeSubjectWhileTheRowShows65Characters) {
  // "needle" starts at index 66, beyond the 65 characters a row shows, so a match can only come
  // from the full subject. The filter is in capitals to show that case does not matter.
  std::u16string subject = std::u16string(66, u's') + u"needle";
  Seed({.subject = subject});
  Seed({.subject = u"haystack"});
  Open();
  d().Run([&] {
    CopyCut(textFilter, u"NEEDLE", TextChars);
    RebuildTaskList(-1, false);
    EXPECT_EQ(Texts(ReadList()), std::vector<std::u16string>{u"   " + std::u16string(65, u's')});
  });
}

TEST_F(RebuildTest, AThousandRowsAtMostWhileEveryTaskIsCounted) {
  // Gives t0000 to t1000. The last listed row is t0999; t1000 falls to the cap but is still in
  // both counts.
  SeedMany(1001, u"t");
  Open();
  d().Run([] {
    auto list = ReadList();
    ASSERT_EQ(list.rows.size(), 1000u);
    EXPECT_EQ(listedCount, 1000);
    EXPECT_EQ(list.rows.back().text, u"   t0999");
    EXPECT_EQ(totalTasks, 1001);
    EXPECT_EQ(activeTasks, 1001);
  });
}

TEST_F(RebuildTest, SelectsByOidOrKeepsTheRowIndexClampedToTheLastRow) {
  std::vector<LONG> oids;
  // Equal importance and alphabetical subjects put oids[k] in row k, which the SelectedOid check
  // below relies on.
  for (const char16_t* subject : {u"a", u"b", u"c", u"d", u"e"}) oids.push_back(Seed({.subject = subject}));
  LONG hidden = Seed({.subject = u"f", .complete = true});
  Open();
  struct Case {
    LONG selectOid;
    bool keepRow;
    int rowBefore;
    int expected;
  } cases[] = {
      {oids[2], false, 0, 2},   // the row carrying the oid
      {oids[4], false, 1, 4},
      {-1, false, 3, 0},        // no task meant: row 0
      {0, false, 3, 0},
      {hidden, false, 3, 0},    // a task the filters hide
      {oids[0], true, 3, 3},    // keepRow: the remembered index wins
      {-1, true, 7, 4},         // lowered to the last row
      {oids[1], true, -1, -1},  // nothing was selected: nothing is
  };
  for (const auto& c : cases) {
    d().Run([&] {
      // Set before each rebuild so that no case depends on the selection the previous one left.
      // With keepRow, 7 becomes 4, the last of five rows, while -1 stays -1.
      selectedRow = c.rowBefore;
      RebuildTaskList(c.selectOid, c.keepRow);
      EXPECT_EQ(ReadList().selected, c.expected) << "oid " << c.selectOid << " keepRow " << c.keepRow;
      EXPECT_EQ(selectedRow, c.expected);
      // With no selection SelectedOid gives -1, and the condition also keeps -1 from being used as
      // an index.
      EXPECT_EQ(SelectedOid(), c.expected >= 0 ? oids[static_cast<size_t>(c.expected)] : -1);
    });
  }
}

}  // namespace
