// Window frames: borders, the dialog caption and the strip of a scroll bar,
// each where the client area's insets put it.
#include <gtest/gtest.h>

#include <string>

#include "automation/driver.h"
#include "display/screen_image.h"
#include "gdi/look.h"

using namespace tivvel;
using namespace tivvel::test;
namespace look = tivvel::gdi::look;

namespace {

// Fills the client area, so the first red pixel on the way in from a corner marks where the frame
// ends.
constexpr COLORREF kRed = RGB(200, 0, 0);
// A window of 100 by 80 pixels. Right and bottom are exclusive, so its last pixel is (149, 139).
constexpr RECT kAt{50, 60, 150, 140};

// The class is registered on the first call and shared by later ones, together with its red brush.
// WS_POPUP makes the window take exactly the rectangle kAt, with no frame beyond what style and
// exStyle ask for.
HWND CreateFramed(DWORD style, DWORD exStyle, const char16_t* title) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Framed";
    wc.hbrBackground = CreateSolidBrush(kRed);
    RegisterClassW(&wc);
    registered = true;
  }
  return CreateWindowExW(exStyle, u"Framed", title, WS_POPUP | WS_VISIBLE | style, kAt.left, kAt.top,
                         kAt.right - kAt.left, kAt.bottom - kAt.top, nullptr, nullptr, nullptr, nullptr);
}

// The part r must lie on the screen: positions beyond it have no white pixel to count and would be
// reported as drawn on.
int NonWhite(const gdi::Image& screen, const RECT& r) {
  return (r.right - r.left) * (r.bottom - r.top) - CountColor(screen, r, look::kWindow);
}

// One frame style and what it should look like. The last diagonal entry is the first client pixel,
// so clientCorner equals the number of entries before it: four entries go with {3, 3}.
struct FrameCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  // Pixels along the diagonal from the window's top-left corner, then the
  // client area's top-left corner.
  std::vector<COLORREF> diagonal;
  POINT clientCorner;
};

}  // namespace

TEST(Frame, EachFrameStyleDrawsItsInsetsAndLeavesTheClientArea) {
  const FrameCase cases[] = {
      {"none", 0, 0, {kRed}, {0, 0}},
      {"border", WS_BORDER, 0, {look::kEdgeDarkShadow, kRed}, {1, 1}},
      {"dialog frame", WS_DLGFRAME, 0, {look::kEdgeDarkShadow, look::kEdgeShadow, kRed}, {2, 2}},
      {"border and client edge", WS_BORDER, WS_EX_CLIENTEDGE,
       {look::kEdgeDarkShadow, look::kEdgeShadow, look::kEdgeDarkShadow, kRed}, {3, 3}},
  };
  automation::Driver d;
  StartHeadless(d);
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND hwnd = d.Run([&] { return CreateFramed(c.style, c.exStyle, u""); });
    POINT client = d.Run([&] {
      POINT p{0, 0};
      ClientToScreen(hwnd, &p);
      return p;
    });
    EXPECT_EQ(client.x, kAt.left + c.clientCorner.x);
    EXPECT_EQ(client.y, kAt.top + c.clientCorner.y);
    gdi::Image screen = Screenshot(d);
    // For the dialog frame this reads (50, 60) as dark shadow, (51, 61) as shadow and (52, 62) as
    // red.
    for (size_t i = 0; i < c.diagonal.size(); ++i)
      EXPECT_EQ(ColorAt(screen, kAt.left + i, kAt.top + i), c.diagonal[i]) << "pixel " << i;
    // The bottom-right corner mirrors the top-left one.
    EXPECT_EQ(ColorAt(screen, kAt.right - 1, kAt.bottom - 1), c.style ? look::kEdgeDarkShadow : kRed);
    // The first pixel past the exclusive corner, (150, 140), must still be desktop: the frame
    // grows inwards.
    EXPECT_EQ(ColorAt(screen, kAt.right, kAt.bottom), look::kDesktop);
    d.Run([&] { DestroyWindow(hwnd); });
  }
}

TEST(Frame, DialogCaptionIsWhiteWithTheTitleAboveARule) {
  automation::Driver d;
  StartHeadless(d);
  HWND dialog = d.Run([] { return CreateFramed(WS_CAPTION, 0, u"Rename"); });
  // The rule is the last row of the caption. With a border of 1 and a caption height of 20 it
  // would be row 60 + 1 + 20 - 1 = 80, and the client area would begin at row 81.
  const int ruleY = kAt.top + look::kBorder + look::kDialogCaptionHeight - 1;
  const RECT caption{kAt.left + 1, kAt.top + 1, kAt.right - 1, ruleY};
  gdi::Image screen = Screenshot(d);
  EXPECT_EQ(CountColor(screen, RECT{kAt.left + 1, ruleY, kAt.right - 1, ruleY + 1}, look::kCaptionLine),
            kAt.right - kAt.left - 2);
  EXPECT_EQ(ColorAt(screen, kAt.left + 1, ruleY + 1), kRed) << "the client area starts below the rule";
  EXPECT_GT(CountColor(screen, caption, look::kCaptionText), 10) << "the title in dark blue";
  // Equal counts mean that all the ink is left of x = 110, in the first 60 columns of the window.
  EXPECT_EQ(NonWhite(screen, caption), NonWhite(screen, RECT{caption.left, caption.top, kAt.left + 60, caption.bottom}))
      << "a short title stays at the left";
  EXPECT_EQ(ColorAt(screen, kAt.left, kAt.top), look::kEdgeDarkShadow);

  // The caption follows the window's text.
  d.Run([&] { SetWindowTextW(dialog, u""); });
  // An empty title must leave no ink at all, which also shows that the old one was erased.
  screen = Screenshot(d);
  EXPECT_EQ(NonWhite(screen, caption), 0);
  // Sixty wide letters cannot fit into the 98 pixels between the borders, so this title has to be
  // cut.
  d.Run([&] { SetWindowTextW(dialog, std::u16string(60, u'W').c_str()); });
  screen = Screenshot(d);
  EXPECT_GT(NonWhite(screen, caption), 0);
  // A long title ends short of the frame.
  EXPECT_EQ(NonWhite(screen, RECT{kAt.right - 5, caption.top, kAt.right - 1, caption.bottom}), 0);
}

TEST(Frame, ScrollBarStripIsLeftToTheControlBesideTheClientArea) {
  automation::Driver d;
  StartHeadless(d);
  HWND hwnd = d.Run([] { return CreateFramed(WS_BORDER | WS_VSCROLL, 0, u""); });
  RECT client = d.Run([&] {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
  });
  // Of the 100 pixels, one on each side goes to the border and the strip takes its width from the
  // rest.
  EXPECT_EQ(client.right, kAt.right - kAt.left - 2 - look::kScrollBarWidth);
  gdi::Image screen = Screenshot(d);
  const RECT strip{kAt.right - 1 - look::kScrollBarWidth, kAt.top + 1, kAt.right - 1, kAt.bottom - 1};
  // The strip is 78 rows high, 80 less the two borders. DefWindowProcW draws no thumb or arrows
  // here, so each pixel has the track's colour.
  EXPECT_EQ(CountColor(screen, strip, look::kScrollTrack), look::kScrollBarWidth * (kAt.bottom - kAt.top - 2));
}
