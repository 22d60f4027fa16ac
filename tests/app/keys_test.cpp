// The accelerator keys, and characters typed into the list.
#include "app/app_fixture.h"

using namespace tivvel;
using namespace tivvel::test;

// Drives the running program with key presses and checks the outcome both in the stored tasks and
// on the screen. Tests that need tasks store them before StartTivvel, so the list already holds
// them when the first key arrives. A Snapshot shows the windows at one moment, so a new one is
// taken after a key has changed something. Window pointers used beyond one statement come from a
// Snapshot held in a local variable.
TEST_F(AppTest, KeysReachTheirCommands) {
  LONG plumber = AddTask(u"Call the plumber", olImportanceNormal, u"Home");
  AddTask(u"Write report", olImportanceNormal, u"Work");
  StartTivvel();
  d.Key("+");   // raises the selected task, opens nothing
  EXPECT_EQ(StoredTask(plumber).fields.importance, olImportanceHigh);
  EXPECT_EQ(Rows()[0], u"+ Call the plumber");
  EXPECT_EQ(Screen().All(u"#32770").size(), 0u);
  d.Key("-");
  EXPECT_EQ(StoredTask(plumber).fields.importance, olImportanceNormal);
  d.Key("Right");   // next category: "no category" after "all"
  EXPECT_EQ(Panes()[0], u"no cat.");
  d.Key("Left");
  EXPECT_EQ(Panes()[0], u"all cat.");
  d.Key("ctrl+a");
  EXPECT_EQ(Panes()[1], u"complet.");
  d.Key("ctrl+d");
  EXPECT_EQ(Panes()[2], u"future");
  // Clears the completed and future filters set just above. Without this the plumber task would
  // not be listed, and Space would have no row to act on.
  d.Key("ctrl+l");
  EXPECT_EQ(Panes(), (std::vector<std::u16string>{u"all cat.", u"all stat.", u"all date", u"no filter"}));
  d.Key("Space");
  EXPECT_TRUE(StoredTask(plumber).fields.complete);
  // The completed task stays in row 0 because the status filter is now off.
  EXPECT_EQ(Rows()[0], u"   [c] Call the plumber");
  // F2 is bound to nothing.
  std::vector<std::u16string> rows = Rows();
  d.Key("F2");
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Screen().All(u"#32770").size(), 0u);
}

TEST_F(AppTest, KeysThatOpenDialogs) {
  AddTask(u"Call the plumber");
  StartTivvel();
  struct Case {
    const char* key;
    const char16_t* caption;
  } cases[] = {
      {"ctrl+c", u"Categories"}, {"Tab", u"Categories"},      {"ctrl+m", u"Categories"},
      {"ctrl+f", u"Filter by string"}, {"ctrl+r", u"Rename"}, {"ctrl+s", u"Stats"},
  };
  for (const Case& c : cases) {
    d.Key(c.key);
    automation::Snapshot s = Screen();
    const automation::WindowInfo* dialog = Dialog(s, c.caption);
    ASSERT_NE(dialog, nullptr) << c.key;
    EXPECT_EQ(s.foreground, dialog->hwnd) << c.key;
    // The dialog has to be gone before the next round, or the next key would go to it instead of
    // the list.
    d.Key("Escape");
    EXPECT_EQ(Dialog(Screen(), c.caption), nullptr) << c.key;
  }
  // The list has the focus again, so typing still works.
  EXPECT_EQ(Screen().focus, TaskList(Screen()).hwnd);
}

TEST_F(AppTest, DeleteKeysAskFirst) {
  AddTask(u"Call the plumber");
  StartTivvel();
  for (const char* key : {"Delete", "Backspace"}) {
    d.Key(key);
    automation::Snapshot s = Screen();
    const automation::WindowInfo* box = Dialog(s, u"Call the plumber");
    ASSERT_NE(box, nullptr) << key;
    // Answering No keeps the task, so the second key finds the same row to ask about. The box is
    // found by its caption, which is the task's subject.
    TapButton(u"Call the plumber", u"No");
    EXPECT_EQ(StoredTaskCount(), 1) << key;
  }
  d.Key("Delete");
  TapButton(u"Call the plumber", u"Yes");
  EXPECT_EQ(StoredTaskCount(), 0);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(AppTest, TypingALetterOpensQuickInsertHoldingEverythingTyped) {
  StartTivvel();
  // The eight characters are sent without a pause, so the later ones can arrive while the first is
  // still opening the dialog. None may be lost, and none may open a second dialog.
  d.TypeNoWait(u"buy milk");
  d.WaitIdle();
  automation::Snapshot s = Screen();
  const automation::WindowInfo* dialog = Dialog(s, u"Quick Insert");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(s.All(u"#32770").size(), 1u);
  const automation::WindowInfo* edit = s.FindChild(dialog->hwnd, 1012);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text, u"buy milk");
  d.Key("Enter");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   buy milk"}));
  EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(AppTest, QuickInsertStartsWithTheTypedCharacterAndTheCaretAfterIt) {
  StartTivvel();
  d.Type(u"x");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* dialog = Dialog(s, u"Quick Insert");
  ASSERT_NE(dialog, nullptr);
  const automation::WindowInfo* edit = s.FindChild(dialog->hwnd, 1012);
  EXPECT_EQ(edit->text, u"x");
  // Both ends at 1 mean a caret after the x with nothing selected. A selection of 0 to 1 would let
  // the next character replace the x.
  EXPECT_EQ(edit->selection, std::make_pair(1, 1));
  EXPECT_EQ(s.focus, edit->hwnd);
}

TEST_F(AppTest, QuickInsertDropsBlankSubjects) {
  StartTivvel();
  struct Case {
    const char16_t* typed;   // after the first character, which is erased
    bool added;
  } cases[] = {{u"", false}, {u"No subject", false}, {u"Nessun oggetto", false}, {u"no subject", true}, {u" ", true}};
  // Running total over the cases: 0, 0, 0, 1, 2. The match is exact, so "No subject" is dropped
  // while "no subject" is stored, and a single space counts as a subject.
  int expected = 0;
  for (const Case& c : cases) {
    d.Type(u"x");
    d.Key("Backspace");
    d.Type(c.typed);
    d.Key("Enter");
    EXPECT_EQ(Dialog(Screen(), u"Quick Insert"), nullptr);
    if (c.added) ++expected;
    EXPECT_EQ(StoredTaskCount(), expected) << "case " << (&c - cases);
  }
}

TEST_F(AppTest, CommandsOnTheSelectedTaskWithAnEmptyListChangeNothing) {
  LONG done = AddTask(u"Done already", olImportanceNormal, u"", true);   // hidden: the list is empty
  StartTivvel();
  ASSERT_TRUE(Rows().empty());
  for (const char* key : {"Space", "+", "-", "Delete", "Backspace", "Enter"}) {
    d.Key(key);
    EXPECT_TRUE(Screen().All(u"#32770").empty()) << key;
    EXPECT_EQ(Screen().Find(Screen().foreground)->text, u"Tivvel") << key;
  }
  // Rename opens on no task: an empty box, and OK renames nothing.
  d.Key("ctrl+r");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* rename = Dialog(s, u"Rename");
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(s.FindChild(rename->hwnd, 1004)->text, u"");
  d.Type(u"Renamed");
  d.Key("Enter");
  // Move opens in move mode, and applying a row moves nothing.
  d.Key("ctrl+m");
  s = Screen();
  const automation::WindowInfo* move = Dialog(s, u"Categories");
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(s.FindChild(move->hwnd, 1001)->items[0].text, u"- No category -");
  // Moves off the first row, so that Enter applies a row other than "- No category -".
  d.Key("Down");
  d.Key("Enter");
  EXPECT_EQ(Dialog(Screen(), u"Categories"), nullptr);
  // Checked only after all the commands have run: if one of them had fallen back on the hidden
  // task, its subject, completion or importance would differ here.
  pim::TaskRecord stored = StoredTask(done);
  EXPECT_EQ(stored.fields.subject, u"Done already");
  EXPECT_TRUE(stored.fields.complete);
  EXPECT_EQ(stored.fields.importance, olImportanceNormal);
  EXPECT_EQ(StoredTaskCount(), 1);
  EXPECT_TRUE(Rows().empty());
}
