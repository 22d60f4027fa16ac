// The STATIC class and the status bar: texts, parts, panes and taps.
#include <string>

#include "controls/fixture.h"

namespace {

using StaticTest = ControlTest;
using StatusBarTest = ControlTest;

// Checks what static texts and status bars store and answer through messages, and that a tap on
// either leaves no notes. The status bar tests build a bar with MakeStatusBar and set its parts
// before they use texts or rectangles, because a pane index counts against the current parts.
// Notes are taken once before a tap, so that those read afterwards belong to the tap.
TEST_F(StaticTest, KeepsItsTextAndLetsTapsThrough) {
  HWND s = Create(u"STATIC", SS_LEFT, 100, 20, -1, u"Total tasks");
  EXPECT_EQ(TextOf(s), u"Total tasks");
  SendMessageW(s, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"12"));
  EXPECT_EQ(TextOf(s), u"12");
  EXPECT_EQ(SendMessageW(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  TakeNotes();
  Tap(s, 5, 5);
  EXPECT_TRUE(TakeNotes().empty());
  EXPECT_NE(GetFocus(), s);
}

// The zero size is enough: with CCS_NOPARENTALIGN the caller places the bar, otherwise the bar
// works out its own place along the parent's bottom.
HWND MakeStatusBar(HWND parent, DWORD style) {
  return CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(105), nullptr, nullptr);
}

TEST_F(StatusBarTest, PartsAsTheProgramLaysThemOut) {
  HWND sb = MakeStatusBar(parent_, CCS_NOPARENTALIGN);
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 0, 0), 1);
  for (int clientWidth : {240, 480}) {
    // For 240 this gives w = 242 / 4 = 60 and edges 62, 122, 182, 242; for 480, w is 120 and the
    // last edge 482, two past the client width.
    int w = (clientWidth + 2) / 4;
    int32_t edges[4];
    for (int i = 0; i < 4; ++i) edges[i] = w + 2 + i * w;
    EXPECT_EQ(SendMessageW(sb, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges)), TRUE);
    int32_t back[5] = {0, 0, 0, 0, 77};
    EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 5, reinterpret_cast<LPARAM>(back)), 4);
    int32_t expected240[] = {62, 122, 182, 242}, expected480[] = {122, 242, 362, 482};
    const int32_t* expected = clientWidth == 240 ? expected240 : expected480;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], expected[i]);
    EXPECT_EQ(back[4], 77);   // only as many as there are parts
  }
  int32_t two[2] = {0, 0};
  // The reply counts the bar's parts, not the edges copied: two are asked for, yet it is 4, and
  // two[1] is 242 from the 480 layout.
  EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(two)), 4);
  EXPECT_EQ(two[1], 242);
  int32_t edges[257] = {};
  // No parts, 257 parts or a null array are refused, and the four parts from before stay.
  EXPECT_EQ(SendMessageW(sb, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)), FALSE);
  EXPECT_EQ(SendMessageW(sb, SB_SETPARTS, 257, reinterpret_cast<LPARAM>(edges)), FALSE);
  EXPECT_EQ(SendMessageW(sb, SB_SETPARTS, 2, 0), FALSE);
  EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 0, 0), 4);
}

TEST_F(StatusBarTest, PaneTextsAreTheBarsOwnCopies) {
  HWND sb = MakeStatusBar(parent_, CCS_NOPARENTALIGN);
  int32_t edges[4] = {62, 122, 182, -1};
  SendMessageW(sb, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
  WCHAR caption[76] = u"all cat.";
  EXPECT_EQ(SendMessageW(sb, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(caption)), TRUE);
  caption[0] = u'X';   // the program reuses its buffer
  // The low byte of wParam picks the pane and the bits above it the drawing style, so one value
  // carries both.
  EXPECT_EQ(SendMessageW(sb, SB_SETTEXTW, 3 | SBT_POPOUT, reinterpret_cast<LPARAM>(u"\"plumb\"")), TRUE);
  EXPECT_EQ(SendMessageW(sb, SB_SETTEXTW, 4, reinterpret_cast<LPARAM>(u"no pane")), FALSE);

  struct Case {
    WPARAM pane;
    std::u16string text;
    WORD flags;
  } cases[] = {{0, u"all cat.", 0}, {1, u"", 0}, {3, u"\"plumb\"", SBT_POPOUT}};
  for (const Case& c : cases) {
    WCHAR buffer[80] = {0};
    // The reply packs the length in the low word and the style in the high word; pane 1 was never
    // set and gives 0 for both.
    LRESULT r = SendMessageW(sb, SB_GETTEXTW, c.pane, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(LOWORD(r), c.text.size()) << c.pane;
    EXPECT_EQ(HIWORD(r), c.flags) << c.pane;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.pane;
    EXPECT_EQ(SendMessageW(sb, SB_GETTEXTLENGTHW, c.pane, 0), r);
  }
  // Texts of the panes that remain survive a new layout.
  int32_t three[3] = {80, 160, -1};
  // Going from four parts to three drops pane 3, whose length then reads 0, while pane 0 keeps its
  // text.
  SendMessageW(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(three));
  WCHAR buffer[80] = {0};
  SendMessageW(sb, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(std::u16string(buffer), u"all cat.");
  EXPECT_EQ(SendMessageW(sb, SB_GETTEXTLENGTHW, 3, 0), 0);
  // The window text is the first pane's.
  SendMessageW(sb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"simple"));
  SendMessageW(sb, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(std::u16string(buffer), u"simple");
}

TEST_F(StatusBarTest, RectsPlacementAndTaps) {
  HWND sb = MakeStatusBar(parent_, CCS_NOPARENTALIGN);
  SetWindowPos(sb, HWND_BOTTOM, -1, 250, 242, 20, SWP_SHOWWINDOW);
  RECT w{};
  GetWindowRect(sb, &w);
  EXPECT_EQ(w.right - w.left, 242);   // kept as placed
  EXPECT_EQ(w.bottom - w.top, 20);
  int32_t edges[4] = {62, 122, 182, 242};
  SendMessageW(sb, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
  RECT prev{0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    RECT r{};
    ASSERT_EQ(SendMessageW(sb, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r)), TRUE);
    EXPECT_EQ(r.right, edges[i]) << i;
    // A pane may start a little after the previous one's edge, but must not overlap it.
    EXPECT_GE(r.left, prev.right) << i;
    EXPECT_GT(r.bottom, r.top);
    EXPECT_LE(r.bottom, 20);
    prev = r;
  }
  RECT r{};
  EXPECT_EQ(SendMessageW(sb, SB_GETRECT, 4, reinterpret_cast<LPARAM>(&r)), FALSE);
  TakeNotes();
  Tap(sb, 70, 10);
  EXPECT_TRUE(TakeNotes().empty());

  // Without CCS_NOPARENTALIGN the bar lies along its parent's bottom.
  HWND aligned = MakeStatusBar(parent_, WS_VISIBLE);
  RECT parentClient{}, a{};
  GetClientRect(parent_, &parentClient);
  GetWindowRect(aligned, &a);
  POINT bottomRight{a.right, a.bottom};
  // GetWindowRect answers in screen coordinates, so the corner is converted before it is compared
  // with the parent's client area.
  ScreenToClient(parent_, &bottomRight);
  EXPECT_EQ(bottomRight.x, parentClient.right);
  EXPECT_EQ(bottomRight.y, parentClient.bottom);
  EXPECT_GT(a.bottom - a.top, 10);
}

}  // namespace
