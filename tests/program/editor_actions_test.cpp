// The actions that open the device's task editor (Open and New), driven
// through the editor as a user would: type the subject, Enter saves, Escape
// cancels. Until the device has its editor, Display closes at once as if
// cancelled, and only the cases that need no typing can run.
#include <string>
#include <vector>

#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "store/task_actions.h"
#include "program/program_fixture.h"

using namespace program_test;

namespace {

class EditorActionsTest : public ProgramTest {};

const char* const NoEditor = "the device's task editor is not there yet";

std::vector<std::u16string> Texts(const ListState& list) {
  std::vector<std::u16string> texts;
  for (const auto& row : list.rows) texts.push_back(row.text);
  return texts;
}

LONG SelectedOidOf(const ListState& list) {
  return list.selected >= 0 ? list.rows[static_cast<size_t>(list.selected)].oid : -1;
}

TEST_F(EditorActionsTest, ANewTaskLeftBlankIsDeletedAndTheRememberedRowStays) {
  for (const char16_t* subject : {u"a", u"b", u"c", u"d"}) Seed({.subject = subject});
  Open();
  int done = 0;
  for (const std::u16string blank : {u"", u"No subject", u"Nessun oggetto"}) {
    d().Run([] {
      SelectTaskRow(2);
      selectedRow = 2;
    });
    bool editor = PostAction(RunNewTask);
    if (editor) {
      // The program's own save reaches it as no change message, so the list
      // under the editor keeps the row the user had.
      EXPECT_EQ(ReadList().rows.size(), 4u);
      if (!blank.empty()) d().Type(blank);
      d().Key("Enter");
    }
    WaitActionDone(++done);
    EXPECT_EQ(Texts(afterAction), (std::vector<std::u16string>{u"   a", u"   b", u"   c", u"   d"}));
    EXPECT_EQ(afterAction.selected, 2) << "subject of " << blank.size() << " units";
    if (!editor) GTEST_SKIP() << NoEditor << ": only the subject left empty was tried";
  }
  d().Run([] {
    RebuildTaskList(-1, false);
    EXPECT_EQ(totalTasks, 4);
  });
}

TEST_F(EditorActionsTest, ANewTaskWithASubjectStaysInTheFilterCategoryAndIsSelected) {
  Seed({.subject = u"a", .categories = u"Errands"});
  Open();
  d().Run([] { lstrcpyW(categoryFilter, u"Errands"); });
  if (!PostAction(RunNewTask)) GTEST_SKIP() << NoEditor;
  d().Type(u"Buy milk");
  d().Key("Enter");
  WaitActionDone(1);
  EXPECT_EQ(Texts(afterAction), (std::vector<std::u16string>{u"   a", u"   Buy milk"}));
  EXPECT_EQ(afterAction.selected, 1);
  auto task = Read(SelectedOidOf(afterAction));
  ASSERT_TRUE(task.has_value());
  EXPECT_EQ(task->subject, u"Buy milk");
  EXPECT_EQ(task->categories, u"Errands");
}

TEST_F(EditorActionsTest, OpeningSelectsTheTaskWhereverTheEditMovedIt) {
  LONG c = Seed({.subject = u"c"});
  Seed({.subject = u"ca"});
  Seed({.subject = u"cb"});
  Open();
  bool editor = PostAction(RunOpenTask, c);
  if (editor) {
    d().Type(u"zz");
    d().Key("Enter");
  }
  WaitActionDone(1);
  EXPECT_EQ(SelectedOidOf(afterAction), c);
  if (!editor) GTEST_SKIP() << NoEditor << ": the task was opened and closed unchanged";
  EXPECT_EQ(Texts(afterAction), (std::vector<std::u16string>{u"   ca", u"   cb", u"   zz"}));
  EXPECT_EQ(Read(c)->subject, u"zz");
}

TEST_F(EditorActionsTest, OpeningAndCancellingChangesNothingAndSelectsTheTask) {
  Seed({.subject = u"a"});
  LONG b = Seed({.subject = u"b", .importance = olImportanceLow});
  Open();
  if (PostAction(RunOpenTask, b)) d().Key("Escape");
  WaitActionDone(1);
  EXPECT_EQ(afterAction.selected, 1);
  EXPECT_EQ(Read(b)->subject, u"b");
  EXPECT_EQ(Read(b)->importance, olImportanceLow);
}

}  // namespace
