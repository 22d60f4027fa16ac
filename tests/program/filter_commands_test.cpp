// The filter operations: cycles, category steps, Show all and the captions.
#include <string>
#include <vector>

#include "core/category_table.h"
#include "core/filters.h"
#include "core/task_list.h"
#include "store/task_actions.h"
#include "program/program_fixture.h"

using namespace program_test;

namespace {

// The cases change filters on the UI thread and compare three things that must agree: the filter
// globals, the captions in the panes and the rows of the list. Panes are indexed 0 category, 1
// status, 2 date and 3 text. The filter operations update their pane and rebuild the list
// themselves, whereas a test that writes a global directly has to call UpdateStatusPanes or
// RebuildTaskList before the window shows it. Tasks are seeded before Open.
class FilterCommandsTest : public ProgramTest {};

// Call it on the UI thread, as the tests here do from inside Run. The texts include the importance
// prefix and the markers, so a normal open task starts with three blanks.
std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  for (const auto& row : ReadList().rows) texts.push_back(row.text);
  return texts;
}

TEST_F(FilterCommandsTest, StartsWithTheStartCaptions) {
  Open();
  d().Run([] { EXPECT_EQ(ReadPanes(), (std::vector<std::u16string>{u"all cat.", u"active", u"current", u"no filter"})); });
}

TEST_F(FilterCommandsTest, TheStatusFilterCyclesAndRebuilds) {
  Seed({.subject = u"open"});
  Seed({.subject = u"done", .complete = true});
  Open();
  d().Run([] {
    // A value of -1 moves to the next filter, active to completed to all and back to active; 1 and
    // 2 choose a filter directly. The fourth step tells the two apart: from active, cycling would
    // give completed, but 2 gives all. The steps run in sequence, each starting from the filter
    // the last one left.
    const struct {
      signed char v;
      int value;
      const char16_t* caption;
      std::vector<std::u16string> rows;
    } steps[] = {
        {-1, StatusCompleted, u"complet.", {u"   [c] done"}},
        {-1, StatusAll, u"all stat.", {u"   [c] done", u"   open"}},
        {-1, StatusActive, u"active", {u"   open"}},
        {2, StatusAll, u"all stat.", {u"   [c] done", u"   open"}},
        {-1, StatusActive, u"active", {u"   open"}},
        {1, StatusCompleted, u"complet.", {u"   [c] done"}},
    };
    for (const auto& step : steps) {
      SetStatusFilter(step.v);
      EXPECT_EQ(statusFilter, step.value);
      EXPECT_EQ(ReadPanes()[1], step.caption);
      EXPECT_EQ(Texts(), step.rows);
    }
  });
}

TEST_F(FilterCommandsTest, TheDateFilterCyclesAndRebuilds) {
  Seed({.subject = u"now", .start = Today});
  Seed({.subject = u"soon", .start = Today + 1});
  Seed({.subject = u"undated"});
  Open();
  d().Run([] {
    // A task without a start date counts as current, so it is listed here and drops out under the
    // future filter.
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   now", u"   undated"}));
    SetDateFilter(-1);
    EXPECT_EQ(dateFilter, DateFuture);
    EXPECT_EQ(ReadPanes()[2], u"future");
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"   [f] soon"});
    SetDateFilter(2);
    EXPECT_EQ(ReadPanes()[2], u"all date");
    EXPECT_EQ(Texts().size(), 3u);
    // From all dates, the last value, the cycle wraps round to current.
    SetDateFilter(-1);
    EXPECT_EQ(dateFilter, DateCurrent);
    EXPECT_EQ(ReadPanes()[2], u"current");
  });
}

TEST_F(FilterCommandsTest, ShowAllResetsEveryFilterAndItsCaption) {
  Seed({.subject = u"done", .categories = u"Work", .complete = true});
  Seed({.subject = u"soon", .start = Today + 9});
  Open();
  d().Run([] {
    // Written directly, so the list and panes are stale until ResetFilters. No seeded subject
    // contains "zzz", so both rows can appear only if the text filter is cleared and the list
    // rebuilt.
    lstrcpyW(categoryFilter, u"Home");
    lstrcpyW(textFilter, u"zzz");
    statusFilter = StatusActive;
    dateFilter = DateFuture;
    ResetFilters();
    EXPECT_EQ(categoryFilter[0], 0);
    EXPECT_EQ(textFilter[0], 0);
    // The reset goes to all, not back to the active and current filters that the program starts
    // with.
    EXPECT_EQ(statusFilter, StatusAll);
    EXPECT_EQ(dateFilter, DateAll);
    EXPECT_EQ(ReadPanes(), (std::vector<std::u16string>{u"all cat.", u"all stat.", u"all date", u"no filter"}));
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   [c] done", u"   [f] soon"}));
  });
}

TEST_F(FilterCommandsTest, CaptionsOfTheCategoryAndTextFilters) {
  Open();
  d().Run([] {
    // The single character U+0001 is the filter value for tasks without a category; an empty
    // string means all categories.
    lstrcpyW(categoryFilter, u"\u0001");
    std::u16string text(74, u'x');
    lstrcpyW(textFilter, text.c_str());
    UpdateStatusPanes(0);
    UpdateStatusPanes(3);
    EXPECT_EQ(ReadPanes()[0], u"no cat.");
    EXPECT_EQ(ReadPanes()[3], u"\"" + text + u"\"");
    // 74 characters of filter text plus the two quotes make 76, so the pane must not cut the
    // longest filter.
    EXPECT_EQ(ReadPanes()[3].size(), 76u);
    lstrcpyW(categoryFilter, u"Errands");
    lstrcpyW(textFilter, u"milk");
    UpdateStatusPanes(7);   // no such pane: nothing changes
    // The filter already holds "Errands", so the old caption shows that no pane was refreshed.
    EXPECT_EQ(ReadPanes()[0], u"no cat.");
    // An index of -1 refreshes all four panes.
    UpdateStatusPanes(-1);
    EXPECT_EQ(ReadPanes(), (std::vector<std::u16string>{u"Errands", u"active", u"current", u"\"milk\""}));
  });
}

TEST_F(FilterCommandsTest, StepsThroughTheTableBothWaysAndWrapsRound) {
  Seed({.subject = u"office", .categories = u"Work"});
  Seed({.subject = u"shop", .categories = u"Home, Errands"});
  Seed({.subject = u"loose"});
  Open();
  d().Run([] {
    // The table runs all, none, then the names in order: Errands, Home, Work. "Home, Errands"
    // yields two entries, which is why "shop" is listed under both. A step of +1 from Work wraps
    // to all, and -1 from all wraps to Work.
    const struct {
      signed char delta;
      const char16_t* caption;
      std::vector<std::u16string> rows;
    } steps[] = {
        {+1, u"no cat.", {u"   loose"}},
        {+1, u"Errands", {u"   shop"}},
        {+1, u"Home", {u"   shop"}},
        {+1, u"Work", {u"   office"}},
        {+1, u"all cat.", {u"   loose", u"   office", u"   shop"}},
        {-1, u"Work", {u"   office"}},
        {-1, u"Home", {u"   shop"}},
    };
    for (const auto& step : steps) {
      StepCategoryFilter(step.delta);
      EXPECT_EQ(ReadPanes()[0], step.caption);
      EXPECT_EQ(Texts(), step.rows);
    }
  });
}

TEST_F(FilterCommandsTest, StepsBackFromAllToNoCategoryWhenThereAreNoNames) {
  Seed({.subject = u"loose"});
  Open();
  d().Run([] {
    // Only the all and none entries exist, so one step back from the first wraps to the second.
    StepCategoryFilter(-1);
    EXPECT_EQ(std::u16string(categoryFilter), u"\u0001");
    EXPECT_EQ(ReadPanes()[0], u"no cat.");
  });
}

TEST_F(FilterCommandsTest, NamesThatDifferInCaseAreTwoEntriesAndEitherMatchesBoth) {
  Seed({.subject = u"upper", .categories = u"Work"});
  Seed({.subject = u"lower", .categories = u"work"});
  Seed({.subject = u"other", .categories = u"Home"});
  Open();
  d().Run([] {
    // All, none, Home, Work and work: the table keeps both spellings, although matching ignores
    // case.
    EXPECT_EQ(categoryCount, 5);
    lstrcpyW(categoryFilter, u"work");
    RebuildTaskList(-1, false);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   lower", u"   upper"}));
    lstrcpyW(categoryFilter, u"Work");
    RebuildTaskList(-1, false);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   lower", u"   upper"}));
  });
}

TEST_F(FilterCommandsTest, AFilterWhoseCategoryHasGoneDoesNotStep) {
  LONG office = Seed({.subject = u"office", .categories = u"Work"});
  Seed({.subject = u"shop", .categories = u"Home"});
  Open();
  d().Run([&] {
    lstrcpyW(categoryFilter, u"Work");
    RebuildTaskList(-1, false);
    UpdateStatusPanes(0);
    // No task carries Work any more, so after the rebuild the filter names a category the table
    // lacks.
    SetTaskCategories(office, u"Home");
    RebuildTaskList(office, true);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(ReadPanes()[0], u"Work");
    AddSentinelRow();
    // With no position to step from, neither direction may change the filter, the caption or the
    // list.
    StepCategoryFilter(+1);
    StepCategoryFilter(-1);
    EXPECT_EQ(std::u16string(categoryFilter), u"Work");
    EXPECT_TRUE(SentinelRowPresent()) << "a step rebuilt the list";
    EXPECT_EQ(ReadPanes()[0], u"Work");
  });
}

}  // namespace
