// The two confirmations, answered Yes and No by tapping, and the list being
// rebuilt by a change elsewhere while one of them waits.
#include <string>
#include <vector>

#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "store/task_actions.h"
#include "program/program_fixture.h"

using namespace program_test;

namespace {

// Each case seeds the store, opens the program and has Ask post a delete command, which leaves a
// confirmation box waiting. The test then inspects that box or lets another process write to the
// store, and finally taps an answer. What happened is read back from both the store and the list,
// because a task can be gone from one while the other is stale. List and program globals belong to
// the UI thread, so they are read inside Run or WaitFor.
class ConfirmationTest : public ProgramTest {
 protected:
  // Posts the action and waits for its box.
  tivvel::automation::WindowInfo Ask(UINT action, LONG oid = 0) {
    // Posted, not sent: a send would return only after the box is answered, so Run would block and
    // nobody could tap.
    d().Run([&] { PostMessageW(mainWindow, action, static_cast<WPARAM>(oid), 0); });
    EXPECT_TRUE(d().WaitFor([] { return tivvel::automation::TakeSnapshot().FindClass(u"#32770") != nullptr; }));
    auto box = MessageBoxShown();
    EXPECT_TRUE(box.has_value()) << "no confirmation";
    // An empty WindowInfo stands in for a missing box, so the caller's comparisons fail instead of
    // dereferencing an empty optional.
    return box.value_or(tivvel::automation::WindowInfo{});
  }

  // The text of the box's message: its STATIC child.
  std::u16string BoxText(const tivvel::automation::WindowInfo& box) {
    auto snapshot = d().Windows();
    // Children without text are skipped; with no match the result is empty and the caller's
    // comparison fails.
    for (const auto& window : snapshot.windows)
      if (window.parent == box.hwnd && window.className == u"STATIC" && !window.text.empty()) return window.text;
    return {};
  }
};

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  for (const auto& row : ReadList().rows) texts.push_back(row.text);
  return texts;
}

TEST_F(ConfirmationTest, DeletingATaskAsksWithItsSubjectAndOnlyYesDeletes) {
  Seed({.subject = u"a"});
  LONG b = Seed({.subject = u"Pay rent"});
  Seed({.subject = u"c"});
  Open();
  d().Run([] {
    // The control's selection and the remembered row are separate state, so both are set.
    SelectTaskRow(1);
    selectedRow = 1;
    // A rebuild drops this extra row, so finding it after No proves that the list was left alone.
    AddSentinelRow();
  });
  auto box = Ask(RunDeleteTask, b);
  EXPECT_EQ(box.text, u"Pay rent");
  EXPECT_EQ(BoxText(box), u"Are you sure you want to delete this item?");
  EXPECT_EQ(box.owner, d().Run([] { return mainWindow; }));
  Answer(u"No");
  EXPECT_FALSE(MessageBoxShown().has_value());
  EXPECT_TRUE(Read(b).has_value());
  EXPECT_TRUE(d().Run([] { return SentinelRowPresent(); })) << "No rebuilt the list";

  Ask(RunDeleteTask, b);
  Answer(u"Yes");
  EXPECT_FALSE(Read(b).has_value());
  d().Run([] {
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   a", u"   c"}));
    // Row 1 was deleted and "c" moved up from row 2 to row 1, so the kept index now selects it.
    EXPECT_EQ(ReadList().selected, 1);
  });
}

TEST_F(ConfirmationTest, DeletingListedTasksDeletesOnlyTheRowsAfterYes) {
  LONG a = Seed({.subject = u"a"});
  LONG b = Seed({.subject = u"b"});
  // The program starts with the active filter, so this completed task never becomes a row.
  LONG hidden = Seed({.subject = u"done", .complete = true});
  Open();
  auto box = Ask(RunDeleteListedTasks);
  EXPECT_EQ(box.text, u"Delete listed");
  EXPECT_EQ(BoxText(box), u"Are you sure you want to delete all the listed items?");
  Answer(u"No");
  EXPECT_TRUE(Read(a) && Read(b));

  Ask(RunDeleteListedTasks);
  Answer(u"Yes");
  EXPECT_FALSE(Read(a).has_value());
  EXPECT_FALSE(Read(b).has_value());
  EXPECT_TRUE(Read(hidden).has_value()) << "a task the filters hide was deleted";
  d().Run([] {
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(ReadList().selected, -1);
  });
}

TEST_F(ConfirmationTest, DeletingAnEmptyListStillAsksAndRebuilds) {
  Open();
  d().Run([] { AddSentinelRow(); });
  Ask(RunDeleteListedTasks);
  Answer(u"Yes");
  EXPECT_FALSE(d().Run([] { return SentinelRowPresent(); }));
}

TEST_F(ConfirmationTest, DeletingListedTasksStopsAtTheThousandRows) {
  SeedMany(1001, u"t");
  Open();
  Ask(RunDeleteListedTasks);
  Answer(u"Yes");
  // The result is not asserted, since the count is checked again just below and reports the actual
  // number on failure.
  d().WaitFor([] { return totalTasks == 1; });
  d().Run([] {
    EXPECT_EQ(totalTasks, 1);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"   t1000"});
  });
}

TEST_F(ConfirmationTest, AChangeElsewhereRebuildsTheListWhileADeleteWaits) {
  Seed({.subject = u"a"});
  LONG b = Seed({.subject = u"b"});
  Open();
  Ask(RunDeleteTask, b);
  LONG late = RunWriter("add late 2");
  // Importance 2 gives the "+ " prefix and sorts the new task first. The emptiness test must
  // precede the index.
  ASSERT_TRUE(d().WaitFor([] { return !Texts().empty() && Texts()[0] == u"+ late"; }))
      << "the list was not rebuilt under the box";
  ASSERT_TRUE(MessageBoxShown().has_value());
  Answer(u"Yes");
  // The rebuild moved "b" from row 1 to row 2, so the delete has to go by oid and not by the row
  // it had when asked.
  EXPECT_FALSE(Read(b).has_value());
  EXPECT_TRUE(Read(late).has_value());
}

TEST_F(ConfirmationTest, DeleteListedTakesTheRowsListedWhenYesIsTapped) {
  LONG a = Seed({.subject = u"a"});
  Open();
  Ask(RunDeleteListedTasks);
  LONG late = RunWriter("add late 1");
  // Yes may be tapped only once the new task is a row; earlier, it would rightly survive.
  ASSERT_TRUE(d().WaitFor([] { return Texts().size() == 2; }));
  Answer(u"Yes");
  EXPECT_FALSE(Read(a).has_value());
  EXPECT_FALSE(Read(late).has_value());
}

}  // namespace
