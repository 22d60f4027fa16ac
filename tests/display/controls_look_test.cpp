// Where the controls' and menus' pixels land on the composed screen: each
// drawn thing inside the rectangle its own messages report, and a change
// composed only where it is.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "automation/driver.h"
#include "display/screen_image.h"
#include "gdi/look.h"

using namespace tivvel;
using namespace tivvel::test;
namespace look = tivvel::gdi::look;

namespace {

// TrackPopupMenuEx runs a loop of its own until the menu closes, so this handler returns late. A
// test therefore posts WM_COMMAND with id 1; a sent message would keep its caller waiting for as
// long as the menu is open.
LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == 1) {
    // A context menu with a separator and a submenu, as the program opens one.
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 21, u"Active");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 11, u"Complete");
    AppendMenuW(menu, MF_STRING, 12, u"Delete");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"State");
    TrackPopupMenuEx(menu, 0, 40, 80, hwnd, nullptr);
    // Destroying the menu destroys the submenu attached to it with MF_POPUP, so sub needs no call
    // of its own. That leaves nothing behind when the menu is opened again.
    DestroyMenu(menu);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The result of RegisterClassW is not checked: where the class already exists, the window is
// created from the existing one. The window is visible from the start, so the first screenshot
// already contains it.
HWND CreateHost() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = u"Host";
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"Host", u"Host", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         nullptr, nullptr, nullptr, nullptr);
}

// Item and part rectangles come back in client coordinates, while screenshots are indexed in
// screen coordinates. Both corners are moved by the same offset, so right and bottom stay
// exclusive and the size is kept.
RECT ToScreen(HWND hwnd, RECT r) {
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ClientToScreen(hwnd, &a);
  ClientToScreen(hwnd, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// The pixels that differ between two screenshots, and whether all of them
// lie inside r.
struct Difference {
  int count = 0;
  int outside = 0;
};
// Both images are read at the same coordinates with a's size as the limit, so they must be
// screenshots of a screen that kept its size. PtInRect leaves out the right and bottom edges: for
// r = {10, 20, 30, 40}, a change at (29, 39) is inside and one at (30, 39) adds to outside as well
// as to count.
Difference Compare(const gdi::Image& a, const gdi::Image& b, const RECT& r) {
  Difference d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      ++d.count;
      POINT p{x, y};
      if (!PtInRect(&r, p)) ++d.outside;
    }
  return d;
}

}  // namespace

TEST(ControlsOnScreen, ASelectedRowIsHighlightedInsideItsItemRectAndComposedAlone) {
  automation::Driver d;
  StartHeadless(d);
  HWND list = d.Run([] {
    HWND host = CreateHost();
    HWND lb = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, 240, 200,
                              host, reinterpret_cast<HMENU>(4), nullptr, nullptr);
    // The letters repeat after 26 rows, so row 3 and row 29 both read "Row D". A thousand rows are
    // far more than 200 pixels can show, which gives the list something to scroll.
    for (int i = 0; i < 1000; ++i) {
      std::u16string row = u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
      SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
    return lb;
  });
  gdi::Image plain = Screenshot(d);
  RECT row = d.Run([&] {
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    // Discards the area gathered while the windows first appeared. Without this, the area taken
    // after the second screenshot would also cover that earlier drawing and could not show what
    // the selection alone composed.
    display::TakePresentedArea();
    SendMessageW(list, LB_SETCURSEL, 3, 0);
    return ToScreen(list, r);
  });
  gdi::Image selected = Screenshot(d);
  // Has to follow the screenshot, which waits for the device to go idle; before that, the row
  // might not have been composed yet.
  RECT presented = d.Run([] { return display::TakePresentedArea(); });

  Difference diff = Compare(plain, selected, row);
  EXPECT_GT(diff.count, 0);
  EXPECT_EQ(diff.outside, 0) << "the highlight lies within LB_GETITEMRECT";
  const int area = (row.right - row.left) * (row.bottom - row.top);
  // More than half of the row must have the selection colour, which leaves room for the pixels of
  // the label but fails if just an outline or a part of the row is filled.
  EXPECT_GT(CountColor(selected, row, look::kSelection), area / 2);
  RECT inside{};
  // IntersectRect returns zero when nothing was composed. An intersection equal to the presented
  // area means that area lies within the row: for a row at 45..60, presenting 45..75 intersects to
  // 45..60, which differs from 45..75 and fails.
  EXPECT_TRUE(IntersectRect(&inside, &presented, &row));
  EXPECT_TRUE(EqualRect(&inside, &presented)) << "only the changed row is composed: " << presented.top << ".."
                                              << presented.bottom << " for " << row.top << ".." << row.bottom;
}

TEST(ControlsOnScreen, EachPaneTextIsDrawnWithinItsPart) {
  automation::Driver d;
  StartHeadless(d);
  HWND bar = d.Run([] {
    HWND host = CreateHost();
    HWND sb = CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE, 0, 250, 240, 20, host,
                              reinterpret_cast<HMENU>(105), nullptr, nullptr);
    // Each number is the right edge of a part, and -1 stretches the last part to the end of the
    // bar. On this bar of 240 pixels the parts start at 0, 60, 120 and 180.
    int parts[] = {60, 120, 180, -1};
    SendMessageW(sb, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    return sb;
  });
  // Taken after the parts are set, so the part borders are in the picture already and the
  // comparisons below see just the text.
  gdi::Image empty = Screenshot(d);
  // Texts longer than their parts, so none can fit by luck.
  const char16_t* texts[] = {u"all categories", u"all states", u"all dates", u"no filter at all"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    RECT part = d.Run([&] {
      SendMessageW(bar, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(texts[i]));
      RECT r{};
      SendMessageW(bar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r));
      return ToScreen(bar, r);
    });
    gdi::Image shown = Screenshot(d);
    Difference diff = Compare(empty, shown, part);
    EXPECT_GT(diff.count, 0);
    EXPECT_EQ(diff.outside, 0);
    // Puts the bar back to the state of the empty picture. Text left in this part would count as a
    // difference outside the next one.
    d.Run([&] { SendMessageW(bar, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(u"")); });
  }
}

// On a 120-pixel screen the program's panes are 28 to 32 pixels wide: each
// caption shows whole where a smaller size of the font makes it fit, and
// otherwise at least its first three characters (not "a..."). A character
// shows when changing it changes the pane's pixels.
TEST(ControlsOnScreen, NarrowPanesShowTheirCaptionsWholeOrNearlySo) {
  automation::Driver d;
  StartHeadless(d);
  HWND bar = d.Run([] {
    HWND host = CreateHost();
    // CCS_NOPARENTALIGN keeps the bar at the position given here instead of letting it align
    // itself to the host. It starts one pixel left of the host's client area and ends one pixel
    // beyond a width of 120.
    HWND sb = CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN, -1, 200, 122,
                              20, host, reinterpret_cast<HMENU>(105), nullptr, nullptr);
    int parts[] = {32, 62, 92, 122};   // the program's edges for a client width of 120
    SendMessageW(sb, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    return sb;
  });
  // The shown index counts from zero and must be below the text's length. In "all cat." index 7 is
  // the final full stop, so the whole caption has to show; in "complet." index 2 is the "m", so
  // three characters are enough.
  struct Case {
    int pane;
    std::u16string text;
    size_t shown;   // this character and those before it show
  } cases[] = {
      {0, u"all cat.", 7}, {0, u"no cat.", 6},   {1, u"active", 5},   {2, u"future", 5},
      {1, u"complet.", 2}, {1, u"all stat.", 2}, {2, u"current", 2},  {2, u"all date", 2},
      {3, u"no filter", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // Sets the text of the case's pane and returns the resulting screen with the pane's screen
    // rectangle. The text pointer stays valid because SendMessageW returns before the string can
    // go away.
    auto show = [&](const std::u16string& text) {
      RECT part = d.Run([&] {
        SendMessageW(bar, SB_SETTEXTW, c.pane, reinterpret_cast<LPARAM>(text.c_str()));
        RECT r{};
        SendMessageW(bar, SB_GETRECT, c.pane, reinterpret_cast<LPARAM>(&r));
        return ToScreen(bar, r);
      });
      return std::make_pair(Screenshot(d), part);
    };
    auto [shown, part] = show(c.text);
    std::u16string changed = c.text;
    // The replacement must differ from the character it replaces, hence the second choice for an
    // "x". For "active" with index 5 the other text is "activx".
    changed[c.shown] = changed[c.shown] == u'x' ? u'o' : u'x';
    auto [other, samePart] = show(changed);
    Difference diff = Compare(shown, other, part);
    EXPECT_GT(diff.count, 0) << "character " << c.shown << " is not shown";
    EXPECT_EQ(diff.outside, 0);
  }
}

TEST(ControlsOnScreen, APopupMenuDrawsEachItemInItsRectAndHighlightsOnlyTheChosenOne) {
  automation::Driver d;
  StartHeadless(d);
  HWND host = d.Run([] { return CreateHost(); });
  gdi::Image before = Screenshot(d);
  // Posted, so that this Run returns while the menu's loop goes on; the following calls to the
  // driver need that.
  d.Run([&] { PostMessageW(host, WM_COMMAND, 1, 0); });
  // #32768 is the system's window class for menus. Waiting for it is needed because the posted
  // message is handled some time after Run has returned.
  ASSERT_TRUE(d.WaitFor([] { return FindWindowW(u"#32768", nullptr) != nullptr; }));
  automation::Snapshot s = d.Windows();
  const automation::WindowInfo* menu = s.FindClass(u"#32768");
  ASSERT_NE(menu, nullptr);
  // Complete, Delete, the separator and State. The check stops the test on a mismatch because the
  // first item is used by index further down.
  ASSERT_EQ(menu->menuItems.size(), 4u);
  gdi::Image open = Screenshot(d);

  EXPECT_EQ(Compare(before, open, menu->rect).outside, 0) << "nothing drawn outside the menu";
  EXPECT_EQ(ColorAt(open, menu->rect.left, menu->rect.top), look::kEdgeDarkShadow);
  for (const automation::MenuItemInfo& item : menu->menuItems) {
    SCOPED_TRACE(std::string(item.text.begin(), item.text.end()));
    const int area = (item.rect.right - item.rect.left) * (item.rect.bottom - item.rect.top);
    // Ink is whatever does not have the menu's background colour, so an item that was left blank
    // gives 0. For a separator the line itself is the ink.
    const int ink = area - CountColor(open, item.rect, look::kPopupMenu);
    EXPECT_GT(ink, 0);
    if (item.separator) {
      EXPECT_GT(CountColor(open, item.rect, look::kEdgeShadow), 0);
    }
  }

  // No item is highlighted when the menu opens, so the first Down goes to item 0. Comparing with
  // the picture of the open menu shows that the other items kept their pixels.
  d.Key("Down");
  gdi::Image highlighted = Screenshot(d);
  const RECT first = menu->menuItems[0].rect;
  Difference diff = Compare(open, highlighted, first);
  EXPECT_GT(diff.count, 0);
  EXPECT_EQ(diff.outside, 0);
  EXPECT_GT(CountColor(highlighted, first, look::kSelection), 0);
  // Closing the menu lets TrackPopupMenuEx return and the host finish its WM_COMMAND before the
  // test ends.
  d.Key("Escape");
  EXPECT_TRUE(d.WaitFor([] { return FindWindowW(u"#32768", nullptr) == nullptr; }));
}

TEST(ControlsOnScreen, AListsScrollBarShowsWhereTheViewIs) {
  automation::Driver d;
  StartHeadless(d);
  HWND list = d.Run([] {
    HWND host = CreateHost();
    HWND lb = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 240, 200, host,
                              reinterpret_cast<HMENU>(4), nullptr, nullptr);
    for (int i = 0; i < 100; ++i) SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Row"));
    return lb;
  });
  RECT strip = d.Run([&] {
    RECT client{}, window{};
    GetClientRect(list, &client);
    GetWindowRect(list, &window);
    RECT r = ToScreen(list, client);
    // The scroll bar is not part of the client area: it fills the columns between the client's
    // right edge and the window's. GetWindowRect already gives screen coordinates, so just the
    // client rectangle is converted.
    return RECT{r.right, r.top, window.right, r.bottom};
  });
  // The track below is measured with the same constant, taking each arrow to be as tall as the
  // strip is wide; the test stops here if the strip has another width.
  ASSERT_EQ(strip.right - strip.left, look::kScrollBarWidth);
  // Only the thumb's half of the track: the arrows are buttons too.
  const RECT upperTrack{strip.left, strip.top + look::kScrollBarWidth, strip.right, (strip.top + strip.bottom) / 2};
  gdi::Image atTop = Screenshot(d);
  EXPECT_GT(CountColor(atTop, upperTrack, look::kButtonFace), 0) << "the thumb stands at the top";
  // Row 99 cannot stand at the top with a page of rows below it, so the list stops at its last
  // full page. That puts the thumb at the lower end of the track.
  d.Run([&] { SendMessageW(list, LB_SETTOPINDEX, 99, 0); });
  gdi::Image atEnd = Screenshot(d);
  EXPECT_EQ(CountColor(atEnd, upperTrack, look::kButtonFace), 0) << "the thumb went down";
  EXPECT_GT(CountColor(atEnd, strip, look::kButtonFace), 0);
}
