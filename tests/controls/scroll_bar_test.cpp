// The SCROLLBAR control through its messages: what the stylus asks for
// reaches the parent as WM_VSCROLL / WM_HSCROLL, and the bar moves only when
// the parent sets its position.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "controls/fixture.h"

namespace {

// Checks a scroll bar by what its parent hears. Bar puts a logging procedure on the parent, makes
// a bar of known size, range and page, and empties the log; the tests then tap, drag or send SBM
// messages and compare what TakeScrolls returns, or the stored SCROLLINFO. The log is shared by
// the tests here, so Bar has to come before the gesture and TakeScrolls after it.
struct Scroll {
  UINT message;
  int code;
  int pos;   // for the thumb codes
  bool operator==(const Scroll&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Scroll& s) {
  return os << "{" << (s.message == WM_VSCROLL ? "V" : "H") << " code " << s.code << " pos " << s.pos << "}";
}

std::vector<Scroll>& Scrolls() {
  static std::vector<Scroll> log;
  return log;
}

LRESULT CALLBACK ScrollParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    const int code = LOWORD(wParam);
    // The high word is logged just for the two thumb codes; other codes log 0, so the expected
    // lists need not depend on what else wParam holds.
    Scrolls().push_back({message, code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? HIWORD(wParam) : 0});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ScrollBarTest : public ControlTest {
 protected:
  // A bar 100 long and 13 across; range 0-99 with 20 in view, at pos.
  HWND Bar(bool vertical, int pos) {
    SetWindowLongW(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ScrollParentProc));
    HWND bar = vertical ? Create(u"SCROLLBAR", SBS_VERT, 13, 100) : Create(u"SCROLLBAR", SBS_HORZ, 100, 13);
    // A page of 20 lowers the highest position to 99 - 20 + 1 = 80, the end that the drag and
    // clamping tests expect.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, pos, 0};
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    // Drops what creation, setup or an earlier case logged, so a test sees its own gesture alone.
    Scrolls().clear();
    return bar;
  }
  static std::vector<Scroll> TakeScrolls() {
    std::vector<Scroll> s;
    s.swap(Scrolls());
    return s;
  }
};

TEST_F(ScrollBarTest, TapsAskForALineOrAPage) {
  struct Case {
    bool vertical;
    int pos;
    int along;   // where the tap is, along the bar
    int code;
  } cases[] = {
      {true, 0, 3, SB_LINEUP},     {true, 0, 96, SB_LINEDOWN},  {true, 0, 80, SB_PAGEDOWN},
      {true, 50, 20, SB_PAGEUP},   {false, 0, 3, SB_LINELEFT},  {false, 0, 96, SB_LINERIGHT},
      {false, 0, 80, SB_PAGERIGHT}, {false, 50, 20, SB_PAGELEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vertical ? "vertical " : "horizontal ") + std::to_string(c.along));
    HWND bar = Bar(c.vertical, c.pos);
    const UINT message = c.vertical ? WM_VSCROLL : WM_HSCROLL;
    if (c.vertical) Tap(bar, 6, c.along);
    else Tap(bar, c.along, 6);
    // The release adds SB_ENDSCROLL after the request itself, so one tap gives two entries.
    EXPECT_EQ(TakeScrolls(), (std::vector<Scroll>{{message, c.code, 0}, {message, SB_ENDSCROLL, 0}}));
    DestroyWindow(bar);
  }
}

TEST_F(ScrollBarTest, TheThumbDragsToTheEndOfTheRange) {
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    HWND bar = Bar(vertical, 0);
    const UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    auto at = [&](int along) { return vertical ? POINT{6, along} : POINT{along, 6}; };
    // 200 lies well past the end of the 100 long bar, so the bar has to follow the stylus outside
    // itself and stop at 80.
    POINT p = at(16), end = at(200);
    Down(bar, p.x, p.y);   // just inside the thumb, below the first arrow
    Move(bar, end.x, end.y);
    Up(bar, end.x, end.y);
    EXPECT_EQ(TakeScrolls(), (std::vector<Scroll>{{message, SB_THUMBTRACK, 80},
                                                  {message, SB_THUMBPOSITION, 80},
                                                  {message, SB_ENDSCROLL, 0}}));
    // It stays where it was until the parent moves it.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, -1, 0};
    // nPos starts as -1, so a query that fills in nothing cannot pass for position 0.
    SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.nPos, 0);
    DestroyWindow(bar);
  }
}

TEST_F(ScrollBarTest, ThePositionStaysWithinTheRange) {
  HWND bar = Bar(true, 0);
  for (auto [asked, kept] : {std::pair{1000, 80}, {-5, 0}, {37, 37}}) {
    SCROLLINFO set{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, asked, 0};
    // SIF_POS alone leaves range and page as set. The reply is the position kept, so 1000 answers
    // 80 and -5 answers 0.
    EXPECT_EQ(SendMessageW(bar, SBM_SETSCROLLINFO, FALSE, reinterpret_cast<LPARAM>(&set)), kept) << asked;
    SCROLLINFO got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ((std::vector<int>{got.nMin, got.nMax, static_cast<int>(got.nPage), got.nPos}),
              (std::vector<int>{0, 99, 20, kept}));
  }
}

}  // namespace
