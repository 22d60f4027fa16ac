// The dialog manager: templates from the test's .res, run modally through
// the driver as a user runs them.
#include <windows.h>

#include <string>

#include "dialogs/dialog_ids.h"
#include "dialogs/fixture.h"

using namespace dialogs_test;

namespace {

// Drives dialogs from opening to result. In the modal tests OpenDialog starts a dialog, Find gets
// its window by the class #32770, the driver sends keys and taps, and Result gives the value the
// dialog ended with, or nothing while it still runs. Shared state such as dialogConfig, initParam
// and hostPings is set and read inside driver.Run, and dialogConfig has to be set before the
// dialog opens. ModelessDialogTest instead creates its dialog in SetUp and calls the dialog
// functions on it directly.
class DialogTest : public DialogFixture {};

TEST_F(DialogTest, InitDialogGetsTheParameterAndTheFocusRuleHolds) {
  struct Case {
    BOOL initResult;
    int focusId;      // where the procedure puts the focus itself (0: nowhere)
    int expectedId;   // where the focus is once the dialog waits
  };
  const Case cases[] = {
      {TRUE, 0, IDOK},                   // the first WS_TABSTOP control
      {TRUE, IDC_CLEAR, IDOK},           // TRUE overrides the procedure's choice
      {FALSE, IDC_FILTER_EDIT, IDC_FILTER_EDIT},
      {FALSE, IDC_CLEAR, IDC_CLEAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focusId);
    // The procedure's answer and focus choice are needed while the dialog is being set up, so they
    // have to be in place before OpenDialog.
    driver.Run([&] { dialogConfig = TestDialogConfig{c.initResult, c.focusId}; });
    OpenDialog(IDD_FILTER, 4711);
    HWND dialog = Find(u"#32770");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(driver.Run([] { return initParam; }), LPARAM{4711});
    EXPECT_EQ(Focus(), Item(dialog, c.expectedId));
    driver.Key("Escape");
    EXPECT_EQ(Result(), INT_PTR{IDCANCEL});
    EXPECT_EQ(Find(u"#32770"), nullptr);
  }
}

TEST_F(DialogTest, TemplateGivesClassCaptionGeometryAndControls) {
  OpenDialog(IDD_FILTER);
  HWND dialog = Find(u"#32770");
  ASSERT_NE(dialog, nullptr);
  const auto snap = driver.Windows();
  const auto* info = snap.Find(dialog);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->text, u"Filter by string");
  EXPECT_TRUE(info->visible);
  EXPECT_EQ(info->owner, host);
  EXPECT_TRUE(info->style & WS_CAPTION);

  // The client area is the template's size in dialog units.
  const RECT units = driver.Run([=] {
    RECT r{0, 0, 125, 49};
    MapDialogRect(dialog, &r);
    return r;
  });
  const RECT client = driver.Run([=] { return ScreenClientRect(dialog); });
  EXPECT_EQ(client.right - client.left, units.right);
  EXPECT_EQ(client.bottom - client.top, units.bottom);

  // DS_CENTER: centred in the work area (within a pixel of rounding).
  const RECT work = tivvel::user::WorkArea();
  const RECT& frame = info->rect;
  // An odd amount of spare space cannot be halved evenly: 101 spare pixels leave 50 and 51, hence
  // the tolerance of 1.
  EXPECT_LE(std::abs((frame.left - work.left) - (work.right - frame.right)), 1);
  EXPECT_LE(std::abs((frame.top - work.top) - (work.bottom - frame.bottom)), 1);

  // Controls in template order with their ids, classes, texts and places.
  struct Expected {
    int id;
    const char16_t* className;
    const char16_t* text;
    RECT units;
  };
  const Expected controls[] = {
      {IDOK, u"BUTTON", u"OK", {85, 28, 118, 42}},
      {IDCANCEL, u"BUTTON", u"Cancel", {7, 28, 40, 42}},
      {IDC_FILTER_EDIT, u"EDIT", u"", {7, 7, 118, 20}},
      {IDC_CLEAR, u"BUTTON", u"&Clear", {46, 28, 79, 42}},
  };
  // Template order is checked through the sibling chain: the walk starts at the first child, and
  // GW_HWNDNEXT has to reach the listed controls one after another.
  HWND expectedChild = driver.Run([=] { return GetWindow(dialog, GW_CHILD); });
  for (const Expected& e : controls) {
    SCOPED_TRACE(e.id);
    const auto* control = snap.FindChild(dialog, e.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->hwnd, expectedChild);
    EXPECT_EQ(control->className, e.className);
    EXPECT_EQ(control->text, e.text);
    RECT r = e.units;
    driver.Run([&] { MapDialogRect(dialog, &r); });
    EXPECT_EQ(control->rect.left - client.left, r.left);
    EXPECT_EQ(control->rect.top - client.top, r.top);
    EXPECT_EQ(control->rect.right - control->rect.left, r.right - r.left);
    EXPECT_EQ(control->rect.bottom - control->rect.top, r.bottom - r.top);
    expectedChild = driver.Run([=] { return GetWindow(expectedChild, GW_HWNDNEXT); });
  }
  EXPECT_EQ(snap.FindChild(dialog, IDC_CLEAR)->style & WS_TABSTOP, DWORD{WS_TABSTOP});
}

TEST_F(DialogTest, WithoutCenterTheTemplatePositionCountsFromTheWorkArea) {
  OpenDialog(IDD_PLACED);
  HWND dialog = Find(u"#32770");
  ASSERT_NE(dialog, nullptr);
  const RECT at = driver.Run([=] {
    RECT r{10, 20, 110, 60};
    MapDialogRect(dialog, &r);
    return r;
  });
  const RECT work = tivvel::user::WorkArea();
  const RECT frame = Rect(dialog);
  EXPECT_EQ(frame.left, work.left + at.left);
  EXPECT_EQ(frame.top, work.top + at.top);
  EXPECT_EQ(frame.right - frame.left, at.right - at.left);   // no frame without WS_CAPTION
  // The static text has the id -1.
  EXPECT_NE(Item(dialog, -1), nullptr);
  driver.Key("Escape");
  EXPECT_EQ(Result(), INT_PTR{IDCANCEL});
}

TEST_F(DialogTest, TabAndShiftTabWalkTheTabStopsInTemplateOrder) {
  OpenDialog(IDD_FILTER);
  HWND dialog = Find(u"#32770");
  ASSERT_NE(dialog, nullptr);
  // Focus starts on OK, the first tab stop, so the first Tab lands on Cancel. Tab from Clear wraps
  // round to OK, and the list ends on Cancel, where the backward walk picks up.
  const int forward[] = {IDCANCEL, IDC_FILTER_EDIT, IDC_CLEAR, IDOK, IDCANCEL};
  for (int id : forward) {
    driver.Key("Tab");
    EXPECT_EQ(Focus(), Item(dialog, id)) << id;
  }
  // Starting from Cancel, the second step wraps from OK back to Clear. The walk ends on OK, from
  // which the pad steps below begin.
  const int backward[] = {IDOK, IDC_CLEAR, IDC_FILTER_EDIT, IDCANCEL, IDOK};
  for (int id : backward) {
    driver.Key("shift+Tab");
    EXPECT_EQ(Focus(), Item(dialog, id)) << id;
  }
  // The direction pad does the same from buttons; the edit box keeps its arrows.
  const struct {
    const char* key;
    int id;
  } pad[] = {{"Right", IDCANCEL}, {"Down", IDC_FILTER_EDIT}, {"Left", IDC_FILTER_EDIT},
             {"Up", IDC_FILTER_EDIT}};
  for (const auto& step : pad) {
    driver.Key(step.key);
    EXPECT_EQ(Focus(), Item(dialog, step.id)) << step.key;
  }
  EXPECT_FALSE(Result().has_value());
}

TEST_F(DialogTest, EnterAndEscapeEndTheDialog) {
  struct Case {
    int focusId;
    const char* key;
    INT_PTR expected;
  };
  const Case cases[] = {
      {IDC_FILTER_EDIT, "Enter", IDOK},       // the default push button
      {IDC_FILTER_EDIT, "Escape", IDCANCEL},
      {IDCANCEL, "Enter", IDCANCEL},          // a focused push button is pressed itself
      {IDC_CLEAR, "Escape", IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.focusId));
    // FALSE keeps the focus on the control named here, so the keys of each case start from that
    // control.
    driver.Run([&] { dialogConfig = TestDialogConfig{FALSE, c.focusId}; });
    OpenDialog(IDD_FILTER);
    // With a button focused the letters must press nothing, although Clear's caption marks its C;
    // otherwise the dialog would end with IDC_CLEAR instead of IDCANCEL.
    driver.Type(u"abc");
    driver.Key(c.key);
    EXPECT_EQ(Result(), c.expected);
  }
}

TEST_F(DialogTest, EnterInAMultiLineEditPressesOkUnlessItWantsReturn) {
  driver.Run([] { dialogConfig = TestDialogConfig{FALSE, IDC_RENAME_EDIT}; });
  OpenDialog(IDD_RENAME);
  driver.Type(u"milk");
  driver.Key("Enter");
  EXPECT_EQ(Result(), INT_PTR{IDOK});

  // ES_WANTRETURN: Enter breaks the line and the dialog stays.
  driver.Run([] { dialogConfig = TestDialogConfig{FALSE, IDC_NOTES_EDIT}; });
  OpenDialog(IDD_NOTES);
  HWND dialog = Find(u"#32770");
  ASSERT_NE(dialog, nullptr);
  driver.Type(u"a");
  driver.Key("Enter");
  driver.Type(u"b");
  EXPECT_FALSE(Result().has_value());
  WCHAR text[16] = {};
  driver.Run([&] { GetDlgItemTextW(dialog, IDC_NOTES_EDIT, text, 16); });
  EXPECT_EQ(std::u16string(text), u"a\r\nb");
  TapOn(Item(dialog, IDOK));
  EXPECT_EQ(Result(), INT_PTR{IDOK});
}

TEST_F(DialogTest, TappedButtonsAndCloseReachTheProcedure) {
  OpenDialog(IDD_FILTER);
  HWND dialog = Find(u"#32770");
  TapOn(Item(dialog, IDC_CLEAR));
  EXPECT_EQ(Result(), INT_PTR{IDC_CLEAR});

  OpenDialog(IDD_FILTER);
  dialog = Find(u"#32770");
  // Posted, not sent, so that the dialog's own message loop takes WM_CLOSE out of the queue;
  // WaitIdle then lets it finish before the result is read.
  driver.Run([=] { PostMessageW(dialog, WM_CLOSE, 0, 0); });
  driver.WaitIdle();
  EXPECT_EQ(Result(), INT_PTR{IDCANCEL});
  EXPECT_FALSE(driver.Run([=] { return IsWindow(dialog); }));
}

TEST_F(DialogTest, OwnerIsDisabledWhileTheDialogRunsAndActiveAfter) {
  // A child given as owner stands for its top-level window.
  HWND child = driver.Run([this] {
    return CreateWindowExW(0, u"DialogsTestHost", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host,
                           nullptr, nullptr, nullptr);
  });
  // Both passes expect host as the owner: for child, the dialog has to climb to its top-level
  // window and disable that one.
  for (HWND owner : {host, child}) {
    OpenDialog(IDD_FILTER, 0, owner);
    HWND dialog = Find(u"#32770");
    ASSERT_NE(dialog, nullptr);
    auto snap = driver.Windows();
    EXPECT_FALSE(snap.Find(host)->enabled);
    EXPECT_EQ(snap.Find(dialog)->owner, host);
    EXPECT_EQ(snap.active, dialog);
    // A tap on the disabled owner does nothing.
    driver.Tap(5, tivvel::user::WorkArea().bottom - 5);
    EXPECT_EQ(driver.Run([] { return GetActiveWindow(); }), dialog);

    TapOn(Item(dialog, IDOK));
    EXPECT_EQ(Result(), INT_PTR{IDOK});
    snap = driver.Windows();
    EXPECT_TRUE(snap.Find(host)->enabled);
    EXPECT_EQ(snap.active, host);
  }
}

TEST_F(DialogTest, OtherWindowsMessagesAreHandledWhileTheDialogWaits) {
  OpenDialog(IDD_FILTER);
  ASSERT_NE(Find(u"#32770"), nullptr);
  // The host can count this ping only if the modal loop dispatches messages for other windows as
  // well as for its own dialog.
  driver.Run([this] { PostMessageW(host, kPingMessage, 0, 0); });
  driver.WaitIdle();
  EXPECT_EQ(driver.Run([] { return hostPings; }), 1);
  EXPECT_FALSE(Result().has_value());
}

TEST_F(DialogTest, FastTypingThatOpensADialogGoesOnInItsEditBox) {
  // The first character opens the dialog; the rest, typed before it was
  // there, are routed to its edit box as they are taken out of the queue.
  driver.Run([] { charOpensDialog = IDD_RENAME; });
  driver.TypeNoWait(u"buy milk");
  driver.WaitIdle();
  HWND dialog = Find(u"#32770");
  ASSERT_NE(dialog, nullptr);
  driver.Key("Enter");
  EXPECT_EQ(Result(), INT_PTR{IDOK});
  // The b that opened the dialog is part of the expected text as well, so it must not be lost on
  // the way to the edit box.
  EXPECT_EQ(driver.Run([] { return quickText; }), u"buy milk");
  EXPECT_EQ(Find(u"#32770"), nullptr);
}

TEST_F(DialogTest, BadTemplatesFailWithMinusOne) {
  // A template cut short inside its resource, and one naming no control class.
  Open([this] {
    // The cut template is stored as raw RT_RCDATA, so it is found and locked by hand and passed by
    // pointer instead of by dialog id.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_CUT_DIALOG), RT_RCDATA);
    const void* bytes = LockResource(LoadResource(nullptr, found));
    return DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(bytes), host, TestDialog,
                                   0);
  });
  EXPECT_EQ(Result(), INT_PTR{-1});
  OpenDialog(IDD_BADCLASS);
  EXPECT_EQ(Result(), INT_PTR{-1});
  EXPECT_EQ(Find(u"#32770"), nullptr);
  // A failed start must not leave the owner disabled, or the host would take no more input.
  EXPECT_TRUE(driver.Run([this] { return IsWindowEnabled(host); }));
  EXPECT_FALSE(driver.Run([] { return initParam.has_value(); }));
}

// Modeless dialogs for the calls on a dialog's items and values.
class ModelessDialogTest : public DialogFixture {
 protected:
  // The base set-up comes first because the dialog is created with host as its owner. A failed
  // ASSERT here keeps the test body from running with a null dialog.
  void SetUp() override {
    DialogFixture::SetUp();
    dialog = driver.Run([this] {
      HWND d = CreateDialogIndirectParamW(nullptr, DialogResource(IDD_FILTER), host, TestDialog, 0);
      ShowWindow(d, SW_SHOW);
      return d;
    });
    ASSERT_NE(dialog, nullptr);
  }
  HWND dialog = nullptr;
};

TEST_F(ModelessDialogTest, GetDlgItemTextIsBoundedAndKeepsSurrogatePairsWhole) {
  struct Case {
    std::u16string text;
    int count;
    std::u16string expected;
  };
  // The count includes the terminating null, so 75 leaves room for 74 units and the 80 x's come
  // back as 74.
  const std::u16string eighty(80, u'x');
  // After 73 x's the two halves of the pair are units 74 and 75, counting from 1. Room for 74
  // units would split it, so the whole pair is left out and 73 remain.
  const std::u16string pairAtCut = std::u16string(73, u'x') + u"\U0001F600" + u"yy";
  const Case cases[] = {
      {eighty, 75, std::u16string(74, u'x')},
      {pairAtCut, 75, std::u16string(73, u'x')},   // unit 74 would be half of the pair
      {u"short", 75, u"short"},
      {u"abc", 1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::u16string got;
    UINT length = 0;
    driver.Run([&] {
      SetDlgItemTextW(dialog, IDC_FILTER_EDIT, c.text.c_str());
      // Filled with # so that a missing terminator shows: got would then run on into the filler.
      std::u16string buffer(100, u'#');
      length = GetDlgItemTextW(dialog, IDC_FILTER_EDIT, buffer.data(), c.count);
      got = buffer.c_str();
    });
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(length, c.expected.size());
  }
  // An item that does not exist gives length 0 or FALSE, and a null buffer with count 0 is
  // accepted.
  EXPECT_EQ(driver.Run([this] { return GetDlgItemTextW(dialog, 4242, nullptr, 0); }), 0u);
  EXPECT_FALSE(driver.Run([this] { return SetDlgItemTextW(dialog, 4242, u"x"); }));
}

// Takes the place of TestDialog partway through the next test. Returning TRUE makes the value in
// DWL_MSGRESULT the answer to SendMessage; FALSE leaves the message to the default handling.
INT_PTR CALLBACK ResultDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_APP + 5) {
    SetWindowLongW(dialog, DWL_MSGRESULT, 1234);
    return TRUE;
  }
  if (message == WM_APP + 6) {
    // Sets its result, then sends the dialog another message before it answers.
    SetWindowLongW(dialog, DWL_MSGRESULT, 77);
    // The inner message stores 1234 in the same slot, so the outer answer stays 77 only if the
    // dialog manager keeps the results of nested messages apart.
    SendMessageW(dialog, WM_APP + 5, 0, 0);
    return TRUE;
  }
  return FALSE;
}

TEST_F(ModelessDialogTest, DialogValuesAndItemMessages) {
  driver.Run([this] {
    EXPECT_EQ(GetWindowLongW(dialog, DWL_DLGPROC), reinterpret_cast<LONG_PTR>(&TestDialog));
    SetWindowLongW(dialog, DWL_USER, 99);
    EXPECT_EQ(GetWindowLongW(dialog, DWL_USER), 99);
    // A handled message answers DWL_MSGRESULT; the procedure can be replaced.
    EXPECT_EQ(SetWindowLongW(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(&ResultDialog)),
              reinterpret_cast<LONG_PTR>(&TestDialog));
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 5, 0, 0), 1234);
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 6, 0, 0), 77);
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 7, 0, 0), 0);   // unhandled
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_FILTER_EDIT, WM_SETTEXT, 0,
                                  reinterpret_cast<LPARAM>(u"via item")),
              TRUE);
    WCHAR text[16];
    GetDlgItemTextW(dialog, IDC_FILTER_EDIT, text, 16);
    EXPECT_EQ(std::u16string(text), u"via item");
    // The default button comes from the template, then from DM_SETDEFID.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    SendMessageW(dialog, DM_SETDEFID, IDC_CLEAR, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDC_CLEAR, DC_HASDEFID));
    // Moving the default to Clear also has to take the default look from OK, so its type bits read
    // BS_PUSHBUTTON again.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    const LONG units = GetDialogBaseUnits();
    EXPECT_GT(LOWORD(units), 0);
    EXPECT_GT(HIWORD(units), LOWORD(units));
  });
}

TEST_F(ModelessDialogTest, FocusComesBackToTheControlThatHadItWhenReactivated) {
  driver.Run([this] { SetFocus(GetDlgItem(dialog, IDC_CLEAR)); });
  // Activating host takes the focus away from the dialog, which has to remember Clear by itself,
  // as the test does not set the focus again before the check.
  driver.Run([this] { SetActiveWindow(host); });
  EXPECT_EQ(driver.Run([] { return GetActiveWindow(); }), host);
  driver.Run([this] { SetActiveWindow(dialog); });
  EXPECT_EQ(Focus(), Item(dialog, IDC_CLEAR));
  // Typing goes to the dialog's keyboard: Enter presses the default button.
  driver.Run([this] { SetFocus(GetDlgItem(dialog, IDC_FILTER_EDIT)); });
  // Built by hand and passed straight to IsDialogMessageW, so the test shows that call turning
  // Enter into the default command without a message loop.
  MSG msg{Item(dialog, IDC_FILTER_EDIT), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(driver.Run([&] { return IsDialogMessageW(dialog, &msg); }));
  EXPECT_EQ(driver.Run([] { return dialogCommands; }), std::vector<WORD>{IDOK});
  EXPECT_FALSE(driver.Run([this] { return IsWindowVisible(dialog); }));   // EndDialog hid it
}

}  // namespace
