// Composing the screen: windows painted into their own pixels and put on the
// screen back to front, children inside their parents, only what changed.
#include <gtest/gtest.h>

#include <chrono>

#include <vector>

#include "display/display.h"
#include "automation/driver.h"
#include "user/screen.h"
#include "display/screen_image.h"
#include "gdi/look.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A class that paints nothing itself: DefWindowProc erases it with its brush.
void RegisterBrushClass(const char16_t* name, COLORREF color) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = name;
  wc.hbrBackground = CreateSolidBrush(color);
  RegisterClassW(&wc);
}

// A list of 1000 rows that draws only the rows inside what needs painting
// and remembers which rows it drew.
struct Rows {
  static constexpr int kHeight = 20;
  static inline std::vector<int> drawn;
  static inline RECT lastPaint{};
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    lastPaint = ps.rcPaint;
    for (int i = ps.rcPaint.top / kHeight; i < 1000 && i * kHeight < ps.rcPaint.bottom; ++i) {
      RECT r{0, i * kHeight, 240, (i + 1) * kHeight};
      FillRect(dc, &r, GetSysColorBrush(i % 2 ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      drawn.push_back(i);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
};

HWND CreateTop(const char16_t* cls, DWORD style, int x, int y, int w, int h) {
  return CreateWindowExW(0, cls, u"", style | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(Compose, WindowsStackBackToFrontAndChildrenStayInsideTheirParent) {
  automation::Driver d;
  StartHeadless(d);
  HWND front = d.Run([] {
    RegisterBrushClass(u"Red", kRed);
    RegisterBrushClass(u"Green", kGreen);
    RegisterBrushClass(u"Blue", kBlue);
    HWND back = CreateTop(u"Red", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    // Reaches 10 pixels beyond its parent's top-left corner.
    CreateWindowExW(0, u"Blue", u"", WS_CHILD | WS_VISIBLE, -10, -10, 50, 50, back, nullptr, nullptr, nullptr);
    return CreateTop(u"Green", WS_POPUP, 100, 100, 60, 60);
  });
  const int top = user::kTaskbarHeight;
  gdi::Image screen = Screenshot(d);
  ASSERT_EQ(screen.width, 240);
  ASSERT_EQ(screen.height, 320);
  EXPECT_EQ(ColorAt(screen, 0, top), kBlue);
  EXPECT_EQ(ColorAt(screen, 39, top + 39), kBlue);
  EXPECT_EQ(ColorAt(screen, 40, top + 40), kRed);
  EXPECT_EQ(CountColor(screen, RECT{0, 0, 240, top}, kBlue), 0) << "the child is cut to its parent";
  EXPECT_EQ(CountColor(screen, RECT{100, 100, 160, 160}, kGreen), 60 * 60);
  EXPECT_EQ(ColorAt(screen, 160, 160), kRed);

  // Hiding and moving uncover what lay below.
  d.Run([&] { SetWindowPos(front, nullptr, 10, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
  screen = Screenshot(d);
  EXPECT_EQ(CountColor(screen, RECT{100, 100, 160, 160}, kRed), 60 * 60);
  EXPECT_EQ(CountColor(screen, RECT{10, 200, 70, 260}, kGreen), 60 * 60);
  d.Run([&] { ShowWindow(front, SW_HIDE); });
  screen = Screenshot(d);
  EXPECT_EQ(CountColor(screen, RECT{10, 200, 70, 260}, kRed), 60 * 60);
}

// A top-level window of rows filling the work area.
HWND MakeRows() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Rows::Proc;
  wc.lpszClassName = u"Rows";
  RegisterClassW(&wc);
  return CreateTop(u"Rows", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
}

TEST(Compose, OneChangedRowOfALongListRepaintsAndPresentsOnlyThatRow) {
  automation::Driver d;
  StartHeadless(d);
  HWND list = d.Run(MakeRows);
  d.WaitIdle();
  const int visibleRows = (320 - user::kTaskbarHeight + Rows::kHeight - 1) / Rows::kHeight;
  EXPECT_EQ(d.Run([] { return static_cast<int>(Rows::drawn.size()); }), visibleRows);
  d.Run([] {
    display::TakePresentedArea();
    Rows::drawn.clear();
  });

  d.Run([&] {
    RECT row3{0, 3 * Rows::kHeight, 240, 4 * Rows::kHeight};
    InvalidateRect(list, &row3, TRUE);
  });
  d.WaitIdle();
  EXPECT_EQ(d.Run([] { return Rows::drawn; }), std::vector<int>{3});
  RECT painted = d.Run([] { return Rows::lastPaint; });
  EXPECT_EQ(painted.top, 3 * Rows::kHeight);
  EXPECT_EQ(painted.bottom, 4 * Rows::kHeight);
  RECT presented = d.Run([] { return display::TakePresentedArea(); });
  const int y = user::kTaskbarHeight + 3 * Rows::kHeight;
  RECT expected{0, y, 240, y + Rows::kHeight};
  EXPECT_TRUE(EqualRect(&presented, &expected))
      << presented.left << "," << presented.top << "," << presented.right << "," << presented.bottom;
  gdi::Image screen = Screenshot(d);
  EXPECT_EQ(CountColor(screen, expected, gdi::look::kSelection), 240 * Rows::kHeight);
}

TEST(Compose, ANewScreenSizeComposesTheWholeNewScreen) {
  automation::Driver d;
  StartHeadless(d);
  d.Run([] {
    RegisterBrushClass(u"Red", kRed);
    CreateTop(u"Red", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  });
  d.WaitIdle();
  d.Run([] { user::SetScreenSize(SIZE{320, 240}); });
  gdi::Image screen = Screenshot(d);
  ASSERT_EQ(screen.width, 320);
  ASSERT_EQ(screen.height, 240);
  // The window filled the work area, so it follows the screen.
  EXPECT_EQ(CountColor(screen, RECT{0, user::kTaskbarHeight, 320, 240}, kRed),
            320 * (240 - user::kTaskbarHeight));
}

TEST(Compose, TheWaitCursorShowsTheBusyWheelAtOnceOverTheWindows) {
  automation::Driver d;
  StartHeadless(d);
  d.Run([] {
    RegisterBrushClass(u"Green", kGreen);
    CreateTop(u"Green", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  });
  const RECT middle{110, 150, 130, 170};
  ASSERT_EQ(CountColor(Screenshot(d), middle, kGreen), 20 * 20);
  // Put on the screen within the call: the thread may work on unseen.
  RECT presented = d.Run([] {
    display::TakePresentedArea();
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return display::TakePresentedArea();
  });
  RECT inside{};
  EXPECT_TRUE(IntersectRect(&inside, &presented, &middle) && EqualRect(&inside, &middle));
  EXPECT_EQ(CountColor(Screenshot(d), middle, kGreen), 0);
  EXPECT_GT(CountColor(Screenshot(d), RECT{0, user::kTaskbarHeight, 240, 320}, kGreen), 240 * 200);
  // Any other cursor takes it away.
  d.Run([] {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return 0;
  });
  EXPECT_EQ(CountColor(Screenshot(d), middle, kGreen), 20 * 20);
  EXPECT_EQ(d.Run([] { return GetCursor(); }), LoadCursorW(nullptr, IDC_ARROW));
}

// A thread that never waits (a stream of posted messages) still puts what it
// painted on the screen, within a frame or so, as the device's screen would.
TEST(Compose, ABusyThreadStillPresentsWhatItPainted) {
  automation::Driver d;
  StartHeadless(d);
  HWND list = d.Run(MakeRows);
  d.WaitIdle();
  bool presented = d.Run([&] {
    display::TakePresentedArea();
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    RECT area{};
    // Always something posted: the queue is never empty, the thread never waits.
    PostMessageW(list, WM_NULL, 0, 0);
    while (IsRectEmpty(&area) && std::chrono::steady_clock::now() < deadline) {
      PostMessageW(list, WM_NULL, 0, 0);
      MSG m;
      if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      area = display::TakePresentedArea();
    }
    return !IsRectEmpty(&area);
  });
  EXPECT_TRUE(presented);
}
