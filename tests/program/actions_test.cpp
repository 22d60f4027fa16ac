// The task actions that need no answer from the user: what each stores and
// the selection its rebuild leaves.
#include <string>
#include <vector>

#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "store/task_actions.h"
#include "program/program_fixture.h"

using namespace program_test;

namespace {

// oids_ follows the order of seeding, so after OpenFour oids_[0] is a and oids_[3] is d.
class ActionsTest : public ProgramTest {
 protected:
  // Seeds a, b, c and d (normal importance) and opens.
  void OpenFour() {
    for (const char16_t* subject : {u"a", u"b", u"c", u"d"}) oids_.push_back(Seed({.subject = subject}));
    Open();
  }
  std::vector<LONG> oids_;
};

// Sets the program's selectedRow along with the selection in the list, so the two agree when an
// action follows.
void SelectRow(int row) {
  SelectTaskRow(row);
  selectedRow = row;
}

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  for (const auto& row : ReadList().rows) texts.push_back(row.text);
  return texts;
}

TEST(IsBlankSubject, OnlyEmptyAndTheEditorsTwoPlaceholdersExactly) {
  const struct {
    const char16_t* text;
    bool blank;
  } cases[] = {
      {nullptr, true},          {u"", true},          {u"No subject", true}, {u"Nessun oggetto", true},
      {u"no subject", false},   {u" ", false},        {u"No subject ", false}, {u" No subject", false},
      {u"NESSUN OGGETTO", false}, {u"Buy milk", false},
  };
  // The conditional turns the char16_t into an int, so a failure prints a number: 78 for "No
  // subject", 0 for both null and empty text.
  for (const auto& c : cases) EXPECT_EQ(IsBlankSubject(c.text), c.blank) << (c.text ? c.text[0] : 0);
}

TEST_F(ActionsTest, CompletingKeepsTheRowIndexSoTheNextTaskIsSelected) {
  OpenFour();
  d().Run([&] {
    // Row 1 is b. Once completed it leaves the list and c moves up into row 1. Then d, in row 2 of
    // three, goes as well; only a and c remain, so the selection falls back to row 1.
    SelectRow(1);
    ToggleTaskComplete(SelectedOid());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   a", u"   c", u"   d"}));
    EXPECT_EQ(ReadList().selected, 1);
    SelectRow(2);
    ToggleTaskComplete(SelectedOid());
    EXPECT_EQ(ReadList().selected, 1) << "on the last row, the new last row";
  });
  EXPECT_TRUE(Read(oids_[1])->complete);
  EXPECT_TRUE(Read(oids_[3])->complete);
  // b was completed above, so the same call now opens it again.
  d().Run([&] {
    statusFilter = StatusAll;
    ToggleTaskComplete(oids_[1]);
  });
  EXPECT_FALSE(Read(oids_[1])->complete);
}

TEST_F(ActionsTest, PriorityMovesTheTaskBetweenGroupsWithinLowAndHigh) {
  LONG high = Seed({.subject = u"high", .importance = olImportanceHigh});
  LONG low = Seed({.subject = u"low", .importance = olImportanceLow});
  LONG normal = Seed({.subject = u"normal"});
  Open();
  const struct {
    LONG oid;
    LONG delta;
    LONG importance;
    int row;
  } cases[] = {
      {high, +1, olImportanceHigh, 0},
      {low, -1, olImportanceLow, 2},
      {normal, +1, olImportanceHigh, 1},   // "+ high", "+ normal", "-- low"
      {normal, -1, olImportanceNormal, 1},
      {low, +1, olImportanceNormal, 1},    // "+ high", "   low", "   normal"
  };
  // The cases build on each other and must keep their order: normal goes up to high importance and
  // back down before low is raised to join it, where "low" sorts ahead of "normal". The first two
  // already stand at the ends of the range and stay there.
  for (const auto& c : cases) {
    d().Run([&] {
      // With the selection cleared, the expected row can only come from the action itself, and the
      // task only from the oid passed in.
      SelectRow(-1);
      ChangeTaskPriority(c.oid, c.delta);
      EXPECT_EQ(ReadList().selected, c.row);
      EXPECT_EQ(SelectedOid(), c.oid);
    });
    EXPECT_EQ(Read(c.oid)->importance, c.importance);
  }
}

TEST_F(ActionsTest, RenamingMovesTheRowToItsSortedPlaceAndAcceptsAnEmptySubject) {
  OpenFour();
  d().Run([&] {
    RenameTask(oids_[0], u"zz");
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   b", u"   c", u"   d", u"   zz"}));
    EXPECT_EQ(ReadList().selected, 3);
    // This is c, now in row 1. Its empty subject leaves just the three blanks of the prefix and
    // sorts first, so the selection goes to row 0.
    RenameTask(oids_[2], u"");
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   ", u"   b", u"   d", u"   zz"}));
    EXPECT_EQ(ReadList().selected, 0);
  });
  EXPECT_EQ(Read(oids_[2])->subject, u"");
}

TEST_F(ActionsTest, SettingCategoriesReplacesTheWholeTextWithoutARebuild) {
  LONG oid = Seed({.subject = u"shop", .categories = u"Work, Home, Errands"});
  Open();
  d().Run([&] {
    // The sentinel row belongs to no stored task, so a rebuild of the list would drop it. Finding
    // it afterwards proves that none took place.
    AddSentinelRow();
    SetTaskCategories(oid, u"Garden");
    EXPECT_TRUE(SentinelRowPresent());
  });
  EXPECT_EQ(Read(oid)->categories, u"Garden");
  d().Run([&] { SetTaskCategories(oid, u""); });
  EXPECT_EQ(Read(oid)->categories, u"");
}

TEST_F(ActionsTest, QuickAddSkipsBlankSubjectsAndSelectsTheNewTask) {
  OpenFour();
  for (const char16_t* blank : {u"", u"No subject", u"Nessun oggetto"}) {
    d().Run([&] {
      AddSentinelRow();
      QuickAddTask(blank);
      EXPECT_TRUE(SentinelRowPresent()) << "rebuilt for a blank subject";
    });
  }
  d().Run([] {
    QuickAddTask(u"no subject");
    auto list = ReadList();
    EXPECT_EQ(list.rows[static_cast<size_t>(list.selected)].text, u"   no subject");
    // A single blank is not a blank subject here, so it is stored: the prefix and the subject make
    // four blanks, and four seeded tasks plus two added ones make 6.
    QuickAddTask(u" ");
    list = ReadList();
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(list.rows[0].text, u"    ");
    EXPECT_EQ(totalTasks, 6);
  });
}

TEST_F(ActionsTest, NewTasksTakeTheFilterCategoryOnlyWhenItNamesOne) {
  Open();
  const struct {
    const char16_t* filter;
    const char16_t* categories;
  } cases[] = {{u"", u""}, {u"\u0001", u""}, {u"Errands", u"Errands"}};
  // The first two filters are the fixed entries of the category table, not names, so the new task
  // gets no category. QuickAddTask selects the task it adds, which is how its oid is obtained.
  for (const auto& c : cases) {
    LONG oid = d().Run([&] {
      lstrcpyW(categoryFilter, c.filter);
      QuickAddTask(u"fetch");
      return SelectedOid();
    });
    ASSERT_GT(oid, 0);
    EXPECT_EQ(Read(oid)->categories, c.categories);
  }
}

TEST_F(ActionsTest, AnOidThatNamesNoTaskChangesNothing) {
  OpenFour();
  LONG gone = oids_[3];
  RunWriter("delete " + std::to_string(gone));
  // The list has to catch up with the deletion before the sentinel goes in; a rebuild arriving
  // later would remove the row and look like the work of one of the actions.
  d().WaitFor([] { return ReadList().rows.size() == 3; });
  d().Run([&] {
    AddSentinelRow();
    for (LONG oid : std::vector<LONG>{gone, -1, 0}) {
      OpenTask(oid);
      ToggleTaskComplete(oid);
      ChangeTaskPriority(oid, 1);
      RenameTask(oid, u"x");
      SetTaskCategories(oid, u"x");
      DeleteTask(oid);
    }
    EXPECT_TRUE(SentinelRowPresent());
  });
}

}  // namespace
