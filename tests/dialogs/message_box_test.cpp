// Message boxes, answered as a user answers them.
#include <windows.h>

#include <string>
#include <vector>

#include "dialogs/fixture.h"

using namespace dialogs_test;

namespace {

// Opens message boxes over the host window and checks their layout, the answers they give and
// their effect on the owner. OpenBox hands the call to Open, which comes back while the box is
// still waiting. The test then finds the box by its class, taps a button or sends a key, and reads
// the answer through Result. A box has to be answered before the next one opens, because the
// lookup by class cannot tell two of them apart.
class MessageBoxTest : public DialogFixture {
 protected:
  // With withOwner false the box gets no owner at all; a null owner alone means the host.
  void OpenBox(UINT type, std::u16string text = u"Are you sure?", HWND owner = nullptr,
               bool withOwner = true) {
    HWND o = withOwner ? (owner ? owner : host) : nullptr;
    // The captures are copies because MessageBoxW is still running, and may still use the text,
    // after OpenBox has returned.
    Open([o, type, text] { return MessageBoxW(o, text.c_str(), u"Delete listed", type); });
  }
  // Compares the parent as well as the label, so a like-named button in another window is not
  // taken. Gives null when nothing matches.
  HWND ButtonLabelled(HWND box, const std::u16string& label) {
    const auto snap = driver.Windows();
    for (const auto* w : snap.All(u"BUTTON"))
      if (w->parent == box && w->text == label) return w->hwnd;
    return nullptr;
  }
};

TEST_F(MessageBoxTest, AnsweredByTapsEnterAndEscape) {
  struct Case {
    UINT type;
    const char16_t* tap;   // a button to tap, or null for the key
    const char* key;
    // The button id the call should return, or -1 for a key that moves the focus and leaves the
    // box open.
    int expected;
  };
  const Case cases[] = {
      {MB_YESNO, u"Yes", nullptr, IDYES},
      {MB_YESNO, u"No", nullptr, IDNO},
      {MB_YESNO, nullptr, "Enter", IDYES},     // the first button
      {MB_YESNO, nullptr, "Escape", IDNO},     // the last button
      {MB_OK, nullptr, "Enter", IDOK},
      {MB_OK, nullptr, "Escape", IDOK},
      {MB_OKCANCEL, nullptr, "Escape", IDCANCEL},
      {MB_YESNOCANCEL, u"No", nullptr, IDNO},
      {MB_RETRYCANCEL, nullptr, "Enter", IDRETRY},
      {MB_YESNO | MB_DEFBUTTON2, nullptr, "Enter", IDNO},
      {MB_YESNO, nullptr, "Right", -1},             // the pad moves to No: Enter then presses it
      {MB_YESNOCANCEL, nullptr, "Left", -1},        // from Yes round to Cancel
  };
  for (const Case& c : cases) {
    // The null check matters: a null char pointer must not be added to a std::string.
    SCOPED_TRACE(std::to_string(c.type) + (c.key ? c.key : ""));
    OpenBox(c.type);
    HWND box = Find(u"#32770");
    ASSERT_NE(box, nullptr);
    if (c.tap) {
      HWND button = ButtonLabelled(box, c.tap);
      ASSERT_NE(button, nullptr);
      TapOn(button);
    } else {
      driver.Key(c.key);
    }
    if (c.expected == -1) {   // a move only: Enter answers with the focused button
      EXPECT_FALSE(Result().has_value());
      // Read before Enter is sent, since the focused button goes away with the box.
      const HWND focus = Focus();
      const int focused = driver.Run([=] { return GetDlgCtrlID(focus); });
      driver.Key("Enter");
      EXPECT_EQ(Result(), INT_PTR{focused});
      // Two rows carry -1, so the type tells them apart: Right from Yes lands on No, Left from Yes
      // wraps round to Cancel.
      EXPECT_EQ(focused, (c.type == MB_YESNO) ? IDNO : IDCANCEL);
      continue;
    }
    EXPECT_EQ(Result(), INT_PTR{c.expected});
    // The box must be gone, or the next round would find this one.
    EXPECT_EQ(Find(u"#32770"), nullptr);
  }
}

TEST_F(MessageBoxTest, ShowsCaptionTextAndButtonsCentredInTheWorkArea) {
  const struct {
    UINT type;
    std::vector<std::u16string> labels;
  } layouts[] = {
      {MB_OK, {u"OK"}},
      {MB_YESNO, {u"Yes", u"No"}},
      {MB_OKCANCEL, {u"OK", u"Cancel"}},
      {MB_YESNOCANCEL, {u"Yes", u"No", u"Cancel"}},
      {MB_RETRYCANCEL, {u"Retry", u"Cancel"}},
  };
  const RECT work = tivvel::user::WorkArea();
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.type);
    OpenBox(layout.type);
    HWND box = Find(u"#32770");
    ASSERT_NE(box, nullptr);
    const auto snap = driver.Windows();
    const auto* info = snap.Find(box);
    EXPECT_EQ(info->text, u"Delete listed");
    EXPECT_EQ(info->owner, host);
    EXPECT_EQ(snap.active, box);
    // One pixel of difference is allowed because an odd remainder cannot be halved: 59 spare
    // pixels split into 29 and 30.
    EXPECT_LE(std::abs((info->rect.left - work.left) - (work.right - info->rect.right)), 1);
    EXPECT_LE(std::abs((info->rect.top - work.top) - (work.bottom - info->rect.bottom)), 1);

    const auto* text = snap.FindText(u"STATIC", u"Are you sure?");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->parent, box);
    // Buttons in one row, left to right, below the text and inside the box.
    std::vector<std::u16string> labels;
    // Starts below zero so that a first button at 0 would pass. As each left edge must exceed the
    // one before, the labels are gathered in their order on the screen.
    LONG lastLeft = -1;
    for (const auto* w : snap.All(u"BUTTON")) {
      if (w->parent != box) continue;
      labels.push_back(w->text);
      EXPECT_GT(w->rect.left, lastLeft);
      EXPECT_GE(w->rect.top, text->rect.bottom);
      EXPECT_GE(w->rect.left, info->rect.left);
      EXPECT_LE(w->rect.right, info->rect.right);
      EXPECT_LE(w->rect.bottom, info->rect.bottom);
      lastLeft = w->rect.left;
    }
    EXPECT_EQ(labels, layout.labels);
    // No type here carries an MB_DEFBUTTON flag, so the focus starts on the first button.
    EXPECT_EQ(snap.focus, ButtonLabelled(box, layout.labels.front()));
    driver.Key("Escape");
  }
}

TEST_F(MessageBoxTest, LongTextWrapsInsideTheScreen) {
  const std::u16string longText =
      u"Are you sure you want to delete all the listed items? This cannot be undone later.";
  OpenBox(MB_YESNO, longText);
  const auto snap = driver.Windows();
  const auto* box = snap.FindClass(u"#32770");
  const auto* text = snap.FindText(u"STATIC", longText);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(text, nullptr);
  const SIZE screen = tivvel::user::ScreenSize();
  EXPECT_GE(box->rect.left, 0);
  EXPECT_LE(box->rect.right, screen.cx);
  // The high word of the dialog base units is the system font's character height; a text at least
  // twice as tall has wrapped.
  const int oneLine = driver.Run([] { return HIWORD(GetDialogBaseUnits()); });
  EXPECT_GE(text->rect.bottom - text->rect.top, 2 * oneLine);
  driver.Key("Enter");
  EXPECT_EQ(Result(), INT_PTR{IDYES});
}

TEST_F(MessageBoxTest, OwnerIsDisabledWhileTheBoxWaitsAndOtherMessagesAreHandled) {
  OpenBox(MB_YESNO);
  ASSERT_NE(Find(u"#32770"), nullptr);
  EXPECT_FALSE(driver.Run([this] { return IsWindowEnabled(host); }));
  // Disabling a window stops its mouse and keyboard input, not posted messages, so the ping
  // arrives if the box's own loop dispatches for other windows.
  driver.Run([this] { PostMessageW(host, kPingMessage, 0, 0); });
  driver.WaitIdle();
  EXPECT_EQ(driver.Run([] { return hostPings; }), 1);
  EXPECT_FALSE(Result().has_value());
  driver.Key("Enter");
  EXPECT_EQ(Result(), INT_PTR{IDYES});
  EXPECT_TRUE(driver.Run([this] { return IsWindowEnabled(host); }));
  EXPECT_EQ(driver.Run([] { return GetActiveWindow(); }), host);
}

TEST_F(MessageBoxTest, WithoutOwnerEnablesNothingAndStillAnswers) {
  OpenBox(MB_OK, u"Store unavailable", nullptr, false);
  HWND box = Find(u"#32770");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(driver.Windows().Find(box)->owner, nullptr);
  // With no owner there is nothing to disable, so the host stays enabled while the box waits.
  EXPECT_TRUE(driver.Run([this] { return IsWindowEnabled(host); }));
  TapOn(ButtonLabelled(box, u"OK"));
  EXPECT_EQ(Result(), INT_PTR{IDOK});
}

}  // namespace
