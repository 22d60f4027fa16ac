// The task editor driven as a user drives it: taps, keys and typing through
// the device's input queue, the taskbar's ok, and the task read back from
// the store.
#include <algorithm>
#include <vector>

#include "user/screen.h"
#include "editor_fixture.h"
#include "pim/editor/task_editor_categories.h"
#include "shell/dialog_requests.h"
#include "shell/input_panel.h"

namespace editor_test {
namespace {

// Runs whole editing sessions against a real store and checks both the controls and the stored
// task. A test stores a task with AddTask, then Open posts a message so that Display runs its
// nested loop on the UI thread while the test thread sends keys and taps. Ok, Enter or Escape ends
// the session; Closed waits for Display to return, after which Stored gives the final result.
// Window functions go through d().Run, which executes them on the UI thread. The array holds the
// order in which Tab must visit the fields, each radio button being a stop of its own.
constexpr WORD kTabOrder[] = {kSubjectEdit,  kHighRadio,   kNormalRadio,    kLowRadio,
                              kCompletedCheck, kStartEdit, kDueEdit,        kOnceRadio,
                              kDailyRadio,   kWeeklyRadio, kMonthlyRadio,   kYearlyRadio,
                              kCategoriesEdit, kChooseCategoriesButton, kNoteEdit};

TEST_F(EditorTest, OpensFullScreenShowingTheTaskWithTheFocusInSubject) {
  LONG oid = AddTask(FullTask());
  Open(oid);
  HWND editor = Editor();
  EXPECT_EQ(Rect(editor).left, 0);
  EXPECT_EQ(Rect(editor).top, 26);   // the taskbar's bottom
  EXPECT_EQ(Rect(editor).right, 240);
  EXPECT_EQ(Rect(editor).bottom, 320);
  d().Run([&] {
    EXPECT_EQ(GetWindow(editor, GW_OWNER), host_);
    EXPECT_TRUE(tivvel::shell::WantsOkButton(editor));
    EXPECT_TRUE(tivvel::shell::InputPanelUp());
  });

  EXPECT_EQ(Focus(), Control(kSubjectEdit));
  EXPECT_EQ(Text(kSubjectEdit), u"Pay the rent");
  EXPECT_TRUE(Checked(kHighRadio));
  EXPECT_FALSE(Checked(kNormalRadio));
  EXPECT_FALSE(Checked(kLowRadio));
  EXPECT_FALSE(Checked(kCompletedCheck));
  EXPECT_EQ(Text(kStartEdit), u"2026-03-01");
  EXPECT_EQ(Text(kDueEdit), u"2026-03-15");
  // Exactly one button of the group may be checked, so each one's state is compared with whether
  // it is the monthly one.
  for (WORD id : kOccursRadios) EXPECT_EQ(Checked(id), id == kMonthlyRadio) << id;
  EXPECT_EQ(Text(kCategoriesEdit), u"Home, Money");
  EXPECT_EQ(Text(kNoteEdit), u"Standing order\r\nfrom the savings account");
}

TEST_F(EditorTest, ANewTaskOpensBlankWithNormalPriorityOnce) {
  LONG oid = AddTask({});
  Open(oid);
  for (WORD id : {kSubjectEdit, kStartEdit, kDueEdit, kCategoriesEdit, kNoteEdit}) EXPECT_EQ(Text(id), u"") << id;
  EXPECT_TRUE(Checked(kNormalRadio));
  EXPECT_TRUE(Checked(kOnceRadio));
  EXPECT_FALSE(Checked(kCompletedCheck));
  // No tap comes first: the typing reaches Subject only because the editor opens with the focus
  // there.
  d().Type(u"Call mum");
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(Closed(), S_OK);
  // Starts from the defaults, so a blank date or an untouched radio button that saved as anything
  // else would show up as a difference.
  pim::TaskFields expected;
  expected.subject = u"Call mum";
  EXPECT_EQ(Stored(oid).fields, expected);
}

TEST_F(EditorTest, WithoutALoggedOnWindowTheEditorHasNoOwner) {
  LONG oid = AddTask(FullTask());
  // SetUp has already logged on with the host window, so that session ends before one without a
  // window begins. An ASSERT that fails in here leaves only the lambda, not the test.
  d().Run([] {
    ASSERT_EQ(app->Logoff(), S_OK);
    ASSERT_EQ(app->Logon(nullptr), S_OK);
  });
  Open(oid);
  HWND editor = Editor();
  d().Run([&] { EXPECT_EQ(GetWindow(editor, GW_OWNER), nullptr); });
  EXPECT_EQ(Focus(), Control(kSubjectEdit));
  // The stored subject ends up as just "Pay", which requires the old text to be selected when the
  // editor opens.
  d().Type(u"Pay");
  d().Key("Enter");
  EXPECT_EQ(Closed(), S_OK);
  EXPECT_EQ(Stored(oid).fields.subject, u"Pay");
}

// Every control lies inside the dialog's client area, and no two overlap,
// at the usual screen, after a turn to landscape and on a larger screen.
TEST_F(EditorTest, EveryFieldFitsTheScreenAndFollowsASizeChange) {
  Open(AddTask(FullTask()));
  // 23 is the number of visible child windows when the recurrence buttons are shown, so adding a
  // control to the dialog changes it here and in the next test.
  ExpectEveryControlFits(23);
}

TEST_F(EditorTest, ARuleTheButtonsCannotShowIsLeftAsItIsAndSaidSo) {
  pim::TaskFields fields = FullTask();
  fields.recurrence = olRecursWeekly;
  // Every second week on two days, ten times: more than a single weekly button can express, so the
  // dialog shows a notice in place of the buttons.
  fields.rule = "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=10";
  LONG oid = AddTask(fields);
  Open(oid);
  EXPECT_EQ(Text(kRuleText), kRuleNotice);
  HWND rule = Control(kRuleText);
  EXPECT_TRUE(d().Run([=] { return IsWindowVisible(rule) != FALSE; }));
  for (WORD id : kOccursRadios) {
    HWND radio = Control(id);
    EXPECT_FALSE(d().Run([=] { return IsWindowVisible(radio) != FALSE; })) << id;
  }
  // The buttons go and the notice comes; with five buttons that is 23 - 5 + 1 = 19. The helper
  // leaves the screen at 480x640, its last size, so the rest of this test runs on that layout.
  ExpectEveryControlFits(23 - std::size(kOccursRadios) + 1);
  Retype(kSubjectEdit, u"Fortnightly sums");
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(Closed(), S_OK);
  // Only the subject may differ: both the rule and the weekly recurrence must survive a save made
  // while their buttons were hidden.
  pim::TaskFields expected = fields;
  expected.subject = u"Fortnightly sums";
  EXPECT_EQ(Stored(oid).fields, expected);

  // A task without a rule shows the buttons and not the text.
  Open(AddTask(FullTask()));
  // The first editor was closed, so its handle is stale and the control has to be looked up again
  // in the new window.
  rule = Control(kRuleText);
  EXPECT_FALSE(d().Run([=] { return IsWindowVisible(rule) != FALSE; }));
  EXPECT_TRUE(Checked(kMonthlyRadio));
}

TEST_F(EditorTest, TabVisitsEveryFieldInOrderAndShiftTabGoesBack) {
  Open(AddTask(FullTask()));
  std::vector<WORD> visited{FocusId()};
  // One Tab per entry of kTabOrder gives 15 steps and, with the starting field, 16 recorded ids,
  // the last being Subject again. That last step also proves that the note lets Tab through.
  for (size_t i = 0; i < std::size(kTabOrder); ++i) {
    d().Key("Tab");
    visited.push_back(FocusId());
  }
  std::vector<WORD> expected(std::begin(kTabOrder), std::end(kTabOrder));
  expected.push_back(kSubjectEdit);   // round again
  EXPECT_EQ(visited, expected);
  d().Key("shift+Tab");
  EXPECT_EQ(FocusId(), kNoteEdit);
  d().Key("shift+Tab");
  EXPECT_EQ(FocusId(), kChooseCategoriesButton);
}

TEST_F(EditorTest, KeysAndTapsEditEveryFieldAndOkSavesThem) {
  LONG oid = AddTask(FullTask());
  Open(oid);
  d().Type(u"Pay the landlord");   // Subject's text is selected: typing replaces it
  // From Subject the three Tabs pass High and Normal and stop on Low, following kTabOrder. Moving
  // the focus alone must not choose a button; Space does that.
  d().Key("Tab");
  d().Key("Tab");
  d().Key("Tab");                  // Low
  d().Key("Space");
  d().Key("Tab");                  // Completed
  d().Key("Space");
  d().Key("Tab");                  // Starts: its text is replaced
  d().Key("End");
  d().Key("shift+Home");
  d().Type(u"2026-4-1");
  d().Key("Tab");                  // Due: emptied, so no due date
  d().Key("End");
  d().Key("shift+Home");
  d().Key("Delete");
  TapOn(kOnceRadio);
  Retype(kCategoriesEdit, u"Money");
  TapOn(kNoteEdit);
  // Puts the caret behind the existing note, so that the new line is appended and nothing is
  // replaced.
  d().Key("ctrl+End");
  d().Key("Enter");                // a line break in the note, not a save
  d().Type(u"Ask for a receipt");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Checked(kLowRadio));
  EXPECT_FALSE(Checked(kHighRadio));
  EXPECT_TRUE(Checked(kOnceRadio));
  EXPECT_FALSE(Checked(kMonthlyRadio));
  EXPECT_EQ(Stored(oid).fields, FullTask());   // nothing stored before ok

  ASSERT_TRUE(PressOk());
  EXPECT_EQ(Closed(), S_OK);
  EXPECT_EQ(Editor(), nullptr);
  // Built from the defaults and not from FullTask, so that each edited field has to be named here.
  pim::TaskFields expected;
  expected.subject = u"Pay the landlord";
  expected.importance = olImportanceLow;
  expected.complete = true;
  // March has 31 days, so this is 31 after the 46082 that FullTask starts with.
  expected.start = 46113;   // 2026-04-01
  expected.due = NO_DATE;
  expected.recurrence = olRecursNone;
  expected.categories = u"Money";
  expected.note = u"Standing order\r\nfrom the savings account\r\nAsk for a receipt";
  EXPECT_EQ(Stored(oid).fields, expected);
}

TEST_F(EditorTest, StylusAloneEditsAndSaves) {
  LONG oid = AddTask({});
  Open(oid);
  TapOn(kSubjectEdit);
  d().Type(u"Water the plants");   // typed on the input panel
  TapOn(kHighRadio);
  TapOn(kCompletedCheck);
  TapOn(kCompletedCheck);          // and back
  TapOn(kDailyRadio);
  TapOn(kWeeklyRadio);
  TapOn(kWeeklyRadio);             // a chosen radio button stays chosen
  EXPECT_FALSE(Checked(kCompletedCheck));
  EXPECT_TRUE(Checked(kWeeklyRadio));
  EXPECT_FALSE(Checked(kDailyRadio));
  EXPECT_FALSE(Checked(kOnceRadio));
  // The taskbar's ok button, tapped where the taskbar shows it.
  HWND taskbar = d().Run([] { return tivvel::shell::Taskbar(); });
  ASSERT_NE(taskbar, nullptr);
  tivvel::automation::Snapshot s = d().Windows();
  // The button's place is taken from the snapshot and tapped through the input queue, so this path
  // tests the taskbar itself, which PressOk bypasses.
  const tivvel::automation::WindowInfo* bar = s.Find(taskbar);
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->buttons.empty());
  // The test relies on ok being the last of the bar's buttons; the tap below uses that same entry.
  ASSERT_EQ(bar->buttons.back().command, IDOK);
  d().Tap(Center(bar->buttons.back().rect));
  EXPECT_EQ(Closed(), S_OK);
  pim::TaskFields expected;
  expected.subject = u"Water the plants";
  expected.importance = olImportanceHigh;
  expected.recurrence = olRecursWeekly;
  EXPECT_EQ(Stored(oid).fields, expected);
}

TEST_F(EditorTest, EnterInAOneLineFieldSaves) {
  struct Case {
    WORD field;
    std::u16string_view text;
  };
  for (const Case& c : {Case{kSubjectEdit, u"Pay the rent now"}, Case{kDueEdit, u"2026-03-19"},
                        Case{kCategoriesEdit, u"Home"}}) {
    SCOPED_TRACE(c.field);
    // Each round needs a task and an editor of its own, since Enter closes the editor and changes
    // the stored task.
    LONG oid = AddTask(FullTask());
    Open(oid);
    Retype(c.field, c.text);
    d().Key("Enter");
    EXPECT_EQ(Closed(), S_OK);
    pim::TaskFields expected = FullTask();
    if (c.field == kSubjectEdit) expected.subject = c.text;
    // Four days after FullTask's due date of 46096, from the 15th to the 19th.
    if (c.field == kDueEdit) expected.due = 46100;
    if (c.field == kCategoriesEdit) expected.categories = c.text;
    EXPECT_EQ(Stored(oid).fields, expected);
  }
}

TEST_F(EditorTest, EscapeClosesWithoutChangingTheTask) {
  for (WORD last : {kSubjectEdit, kNoteEdit}) {   // also from the note, which takes Enter for itself
    SCOPED_TRACE(last);
    LONG oid = AddTask(FullTask());
    pim::TaskRecord before = Stored(oid);
    Open(oid);
    d().Type(u"Something else");
    TapOn(kLowRadio);
    TapOn(kCompletedCheck);
    Retype(kDueEdit, u"2027-01-01");
    TapOn(last);
    d().Type(u"more");
    d().Key("Escape");
    EXPECT_EQ(Closed(), S_OK);
    EXPECT_EQ(Editor(), nullptr);
    pim::TaskRecord after = Stored(oid);
    EXPECT_EQ(after.fields, before.fields);
    // This value lies outside fields, so comparing fields alone would miss a change made by
    // tapping Completed.
    EXPECT_EQ(after.completed, before.completed);
  }
}

// Ok without touching anything stores the task exactly as it was: a note
// with bare line feeds, and a due date beyond what can be typed (another
// program stored it) that is shown but not refused while left alone.
TEST_F(EditorTest, OkWithoutEditsKeepsTheTaskAsItWas) {
  pim::TaskFields fields = FullTask();
  // Edit controls break lines at CR LF, so a note read back from the control could differ from the
  // bare line feeds stored here. An untouched note must therefore keep its stored value.
  fields.note = u"one\ntwo\n";
  fields.complete = true;
  fields.recurrence = olRecursNone;
  SYSTEMTIME far{};
  far.wYear = 4600;
  far.wMonth = 1;
  far.wDay = 1;
  // Converts the date into the store's day number and writes it straight into due, since the year
  // 4600 is past the last day that can be typed.
  ASSERT_TRUE(SystemTimeToVariantTime(&far, &fields.due));
  LONG oid = AddTask(fields);
  pim::TaskRecord before = Stored(oid);
  Open(oid);
  EXPECT_EQ(Text(kDueEdit), u"4600-01-01");
  ASSERT_TRUE(PressOk());
  EXPECT_FALSE(MessageBoxShown());
  EXPECT_EQ(Closed(), S_OK);
  pim::TaskRecord after = Stored(oid);
  EXPECT_EQ(after.fields, before.fields);
  EXPECT_EQ(after.completed, before.completed);
}

TEST_F(EditorTest, ABadDateIsShownInABoxAndTheEditorStaysOpenInThatField) {
  LONG oid = AddTask(FullTask());
  Open(oid);
  struct Case {
    WORD field;
    std::u16string_view text;
    std::u16string_view name;
  };
  // All cases run in one open editor, so each must leave it valid for the next one.
  const Case cases[] = {
      {kDueEdit, u"2026-02-30", u"Due"},    {kDueEdit, u"tomorrow", u"Due"},
      {kDueEdit, u"26-03-15", u"Due"},      {kDueEdit, u"2026-13-01", u"Due"},
      {kDueEdit, u"2026-03-15x", u"Due"},   {kDueEdit, u"4501-01-01", u"Due"},   // the store's "no date"
      {kStartEdit, u"2026/03/01", u"Starts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
    Retype(c.field, c.text);
    // Moves the focus away from the bad field, so that the focus check further down proves that
    // the editor brings it back.
    if (c.field == kStartEdit) TapOn(kSubjectEdit);   // ok wherever the focus is
    // True here means that the press reached the dialog, not that it saved: while the box is open
    // the press has not returned, and PressOk then reports true.
    ASSERT_TRUE(PressOk());
    auto box = MessageBoxShown();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->owner, Editor());
    EXPECT_NE(box->text.find(c.name), std::u16string::npos);
    EXPECT_NE(box->text.find(u"YYYY-MM-DD"), std::u16string::npos);
    EXPECT_EQ(Stored(oid).fields, FullTask());
    d().Key("Enter");   // the box's OK
    EXPECT_FALSE(MessageBoxShown());
    EXPECT_NE(Editor(), nullptr);
    EXPECT_EQ(FocusId(), c.field);
    EXPECT_EQ(Text(c.field), c.text);
    // Puts a valid date back, so that the next case has a single bad field and the final save
    // finds both dates good.
    Retype(c.field, c.field == kDueEdit ? u"2026-03-15" : u"2026-03-01");
  }
  Retype(kDueEdit, u" 2026-3-9 ");   // one-digit month and day, blanks around
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(Closed(), S_OK);
  pim::TaskFields expected = FullTask();
  // Six days before 46096, from the 15th back to the 9th.
  expected.due = 46090;   // 2026-03-09
  EXPECT_EQ(Stored(oid).fields, expected);
}

TEST_F(EditorTest, TheChooserAddsANameTheStoreAlreadyUses) {
  pim::TaskFields other;
  other.categories = u"Home, Work";
  AddTask(other);
  other.categories = u"errands,, Éclairs ";
  AddTask(other);
  pim::TaskFields fields;
  fields.categories = u"Work";
  LONG oid = AddTask(fields);
  Open(oid);

  TapOn(kChooseCategoriesButton);
  HWND chooser = d().Run([] { return FindWindowW(u"#32770", u"Categories"); });
  ASSERT_NE(chooser, nullptr);
  tivvel::automation::Snapshot shown = d().Windows();
  const tivvel::automation::WindowInfo* list = shown.FindChild(chooser, pim::kCategoryListId);
  ASSERT_NE(list, nullptr);
  std::vector<std::u16string> rows;
  for (const auto& item : list->items) rows.push_back(item.text);
  // Four rows from three tasks: Home and Work appear once each, the empty piece is dropped, and
  // Éclairs is trimmed and sorted before errands despite its accent and capital.
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"Éclairs", u"errands", u"Home", u"Work"}));
  EXPECT_EQ(Rect(chooser).top, 26);   // full screen as well
  d().Run([&] { EXPECT_TRUE(tivvel::shell::WantsOkButton(chooser)); });

  // A tap picks the row, ok adds it.
  RECT listRect = list->rect;
  // Two full rows and a half down is the middle of the third row, Home; with rows 20 pixels high
  // that is 50 pixels below the top.
  d().Tap(listRect.left + 20, listRect.top + list->itemHeight * 2 + list->itemHeight / 2);
  // The ok goes to the chooser while it is open, so the editor below stays up and only its
  // Categories text changes.
  ASSERT_TRUE(PressOk());
  d().WaitIdle();
  EXPECT_EQ(d().Run([] { return FindWindowW(u"#32770", u"Categories"); }), nullptr);
  EXPECT_EQ(Text(kCategoriesEdit), u"Work, Home");
  EXPECT_EQ(FocusId(), kCategoriesEdit);

  // A double tap on a name already in the list adds nothing; Escape adds nothing.
  TapOn(kChooseCategoriesButton);
  // The place measured in the first chooser is used again, as the new one opens full screen with
  // the same rows. Three and a half rows down is Work, which the list already holds.
  d().DoubleTap(listRect.left + 20, listRect.top + list->itemHeight * 3 + list->itemHeight / 2);
  EXPECT_EQ(Text(kCategoriesEdit), u"Work, Home");
  TapOn(kChooseCategoriesButton);
  d().Key("Down");
  // Down has moved the selection first, so this shows that a row picked but not confirmed is
  // dropped.
  d().Key("Escape");
  EXPECT_EQ(d().Run([] { return FindWindowW(u"#32770", u"Categories"); }), nullptr);
  EXPECT_EQ(Text(kCategoriesEdit), u"Work, Home");
  // By keys: Tab to the button, Space opens, Down and Enter choose.
  TapOn(kCategoriesEdit);
  d().Key("Tab");
  d().Key("Space");
  // One Down reaches errands, the second row, so the chooser must open with the first row current.
  d().Key("Down");
  d().Key("Enter");
  // A chosen name goes to the end of the list in the order of choosing, not into sorted place.
  EXPECT_EQ(Text(kCategoriesEdit), u"Work, Home, errands");

  ASSERT_TRUE(PressOk());
  EXPECT_EQ(Closed(), S_OK);
  EXPECT_EQ(Stored(oid).fields.categories, u"Work, Home, errands");
}

TEST_F(EditorTest, TheChooserSaysSoWhenNoTaskHasACategory) {
  LONG oid = AddTask({});
  Open(oid);
  TapOn(kChooseCategoriesButton);
  // The only task in the store has no categories, so a box with an OK button appears where the
  // chooser would.
  auto box = MessageBoxShown();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->owner, Editor());
  d().Key("Enter");
  EXPECT_FALSE(MessageBoxShown());
  // The button was tapped, yet the focus must end in the Categories field, ready for a name to be
  // typed.
  EXPECT_EQ(FocusId(), kCategoriesEdit);
  EXPECT_EQ(Text(kCategoriesEdit), u"");
}

}  // namespace
}  // namespace editor_test
