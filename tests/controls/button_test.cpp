// The BUTTON class: the pressed state under the stylus, clicks, Space,
// check boxes and radio groups, dialog codes and the default style.
#include "controls/fixture.h"

namespace {

class ButtonTest : public ControlTest {
 protected:
  static LRESULT State(HWND b) { return SendMessageW(b, BM_GETSTATE, 0, 0); }
  static bool Pushed(HWND b) { return (State(b) & BST_PUSHED) != 0; }
  // Taking the notes also empties the list, so each call counts the clicks since the last
  // TakeNotes or Clicks. Notes with other codes are dropped uncounted, so a test that needs them
  // must call TakeNotes itself.
  static int Clicks() {
    int n = 0;
    for (const Note& note : TakeNotes()) n += note.code == BN_CLICKED;
    return n;
  }
};

TEST_F(ButtonTest, PressedWhileTheStylusIsDownAndClickedOnlyWhenReleasedOnIt) {
  HWND b = Create(u"BUTTON", BS_PUSHBUTTON, 60, 20, kId, u"OK");
  // Starts from an empty list, so that the exact comparison below covers only what the stylus
  // causes.
  TakeNotes();
  Down(b, 10, 10);
  EXPECT_TRUE(Pushed(b));
  // The capture keeps stylus messages coming to the button after the stylus has left its 60 by 20
  // pixels. Without it the button could not learn of a release elsewhere.
  EXPECT_EQ(GetCapture(), b);
  Move(b, 100, 10);   // off the button: shown up
  EXPECT_FALSE(Pushed(b));
  Move(b, 30, 5);     // back on it
  EXPECT_TRUE(Pushed(b));
  Up(b, 30, 5);
  EXPECT_FALSE(Pushed(b));
  EXPECT_EQ(GetCapture(), nullptr);
  // Leaving the button and coming back within one press adds nothing: the whole sequence gives a
  // single note, carrying the control's id.
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{Note{kId, BN_CLICKED}}));

  Down(b, 10, 10);
  Move(b, 10, 40);
  Up(b, 10, 40);      // released outside: no click
  EXPECT_FALSE(Pushed(b));
  EXPECT_EQ(Clicks(), 0);
  Up(b, 10, 10);      // a release without a press does nothing
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(ButtonTest, LosingTheCaptureCancelsThePress) {
  HWND b = Create(u"BUTTON", BS_PUSHBUTTON, 60, 20);
  TakeNotes();
  Down(b, 10, 10);
  // Losing the capture must end the press for good. The release that follows lies inside the
  // button and would otherwise count as a click.
  ReleaseCapture();   // a menu or gesture took the stylus
  EXPECT_FALSE(Pushed(b));
  Up(b, 10, 10);
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(ButtonTest, SpaceAndBmClickClick) {
  HWND b = Create(u"BUTTON", BS_PUSHBUTTON, 60, 20);
  TakeNotes();
  SendMessageW(b, WM_KEYDOWN, VK_SPACE, 0);
  // The key-down only shows the button pressed; the click waits for the key-up, as it does for the
  // stylus.
  EXPECT_TRUE(Pushed(b));
  EXPECT_EQ(Clicks(), 0);
  SendMessageW(b, WM_KEYUP, VK_SPACE, 0);
  EXPECT_FALSE(Pushed(b));
  EXPECT_EQ(Clicks(), 1);
  // A key-up can arrive alone, for instance when the focus moved here while Space was held down
  // elsewhere. It must not click.
  SendMessageW(b, WM_KEYUP, VK_SPACE, 0);   // no key-down here first
  EXPECT_EQ(Clicks(), 0);
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks(), 1);
  EnableWindow(b, FALSE);
  // A disabled button ignores BM_CLICK, while BM_SETSTATE below still changes how it is shown.
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks(), 0);
  SendMessageW(b, BM_SETSTATE, TRUE, 0);
  EXPECT_TRUE(Pushed(b));
  SendMessageW(b, BM_SETSTATE, FALSE, 0);
  EXPECT_FALSE(Pushed(b));
}

TEST_F(ButtonTest, DialogCodesFollowTheStyle) {
  struct Case {
    DWORD style;
    LRESULT code;
  } cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
  };
  for (const Case& c : cases) {
    HWND b = Create(u"BUTTON", c.style, 60, 20);
    // A dialog manager uses these codes to tell which button Enter presses and which controls are
    // radio buttons. A group box answers as static because it takes no input.
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), c.code) << c.style;
    DestroyWindow(b);
  }
  // BM_SETSTYLE turns a push button into the default one and back.
  HWND b = Create(u"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 60, 20);
  // BM_SETSTYLE replaces only the button's type in the low style bits. WS_TABSTOP lies in the high
  // word, so it has to survive the change.
  SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_NE(GetWindowLongW(b, GWL_STYLE) & WS_TABSTOP, 0);   // other style bits stay
  SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

TEST_F(ButtonTest, CheckBoxesToggleAndPushButtonsHaveNoCheck) {
  HWND check = Create(u"BUTTON", BS_AUTOCHECKBOX, 60, 20, 20);
  HWND push = Create(u"BUTTON", BS_PUSHBUTTON, 60, 20, 21);
  HWND manual = Create(u"BUTTON", BS_CHECKBOX, 60, 20, 22);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Tap(check, 5, 5);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  // BM_GETSTATE reports the check in its low bits beside the pushed bit, so the value is masked
  // before comparing.
  EXPECT_EQ(State(check) & BST_CHECKED, BST_CHECKED);
  SendMessageW(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  // A push button has no check to set, so the message leaves it at BST_UNCHECKED.
  SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Tap(manual, 5, 5);   // the program checks a plain check box itself
  EXPECT_EQ(SendMessageW(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The two notes from 20 are the tap and BM_CLICK. BM_SETCHECK sends none, so 21 does not appear,
  // and the plain check box reports its tap although its check did not change.
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{20, BN_CLICKED}, {20, BN_CLICKED}, {22, BN_CLICKED}}));
}

// A group starts at a control with WS_GROUP and ends before the next one that has it, so a, b and
// c belong together and the last button stands alone.
TEST_F(ButtonTest, AutomaticRadioButtonsClearTheirGroup) {
  HWND a = Create(u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 60, 20, 31);
  HWND b = Create(u"BUTTON", BS_AUTORADIOBUTTON, 60, 20, 32);
  HWND c = Create(u"BUTTON", BS_AUTORADIOBUTTON, 60, 20, 33);
  HWND other = Create(u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 60, 20, 34);
  // Groups run in the siblings' order (the tab order): a b c | other.
  for (HWND w : {a, b, c, other}) SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Checked beforehand as a witness: its 1 must stay in every result below, since clearing may not
  // cross into the next group.
  SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
  auto checks = [&] {
    std::vector<LRESULT> out;
    for (HWND w : {a, b, c, other}) out.push_back(SendMessageW(w, BM_GETCHECK, 0, 0));
    return out;
  };
  Tap(b, 5, 5);
  EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 1, 0, 1}));
  Tap(a, 5, 5);
  EXPECT_EQ(checks(), (std::vector<LRESULT>{1, 0, 0, 1}));
  // Starts from the last button of the group, so clearing has to reach back to the first one,
  // which was checked until now. BM_CLICK must clear the group just as a tap does.
  SendMessageW(c, BM_CLICK, 0, 0);
  EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 1}));
}

}  // namespace
