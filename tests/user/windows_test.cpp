// Windows: creation and destruction order, geometry, the tree, lookups.
#include <gtest/gtest.h>

#include <aygshell.h>

#include "automation/driver.h"
#include "user/screen.h"
#include "user/message_log.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

// The members are static because a window procedure gets no object. The flag starts as true, so
// the test's check for false also fails if WM_CREATE never arrives.
struct CreateProbe {
  static inline bool visibleDuringCreate = true;
  static inline std::vector<UINT> seen;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(message);
    if (message == WM_CREATE) visibleDuringCreate = IsWindowVisible(hwnd);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

}  // namespace

TEST(Windows, CreateSendsCreationMessagesInsideTheCallAndShowsAfterward) {
  automation::Driver d;
  HWND hwnd = d.Run([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CreateProbe::Proc;
    wc.lpszClassName = u"Probe";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, u"Probe", u"Title", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // Checked before any message loop runs again, so these messages can only have been delivered
    // inside CreateWindowExW.
    EXPECT_GE(CreateProbe::seen.size(), 2u);
    EXPECT_EQ(CreateProbe::seen[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(CreateProbe::seen[1], static_cast<UINT>(WM_CREATE));
    return h;
  });
  ASSERT_NE(hwnd, nullptr);
  // WS_VISIBLE was passed, yet the window must still be hidden while it handles WM_CREATE; it is
  // shown afterward.
  EXPECT_FALSE(CreateProbe::visibleDuringCreate);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(hwnd) & 1, 0u);
  automation::Snapshot s = d.Windows();
  const automation::WindowInfo* w = s.Find(hwnd);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible);
  // CW_USEDEFAULT fills the screen below the taskbar.
  EXPECT_EQ(w->rect.left, 0);
  EXPECT_EQ(w->rect.top, user::kTaskbarHeight);
  EXPECT_EQ(w->rect.right, 240);
  EXPECT_EQ(w->rect.bottom, 320);
  // Nothing activates the window explicitly: creating it visible must make it both the foreground
  // window and the focus.
  EXPECT_EQ(s.foreground, hwnd);
  EXPECT_EQ(s.focus, hwnd);
}

TEST(Windows, CreationRefusedByTheProcedureGivesNoWindow) {
  automation::Driver d;
  EXPECT_TRUE(d.Run([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // Answering -1 to WM_CREATE makes CreateWindowExW destroy the window and return null.
      return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
    };
    wc.lpszClassName = u"Refuses";
    RegisterClassW(&wc);
    // Three conditions in one result: the refused window gives null, an unregistered class gives
    // null, and no window of the refusing class is left behind. The null title in FindWindowW
    // matches any title, so even a renamed leftover would be found.
    return CreateWindowExW(0, u"Refuses", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr) ==
               nullptr &&
           CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr) == nullptr &&
           FindWindowW(u"Refuses", nullptr) == nullptr;
  }));
}

TEST(Windows, DestroyGoesOwnedFirstThenParentBeforeChildren) {
  automation::Driver d;
  d.Run([] {
    HWND main = MakeTopLevel(u"Main");
    HWND child = MakeChild(main, 7, RECT{0, 0, 50, 50});
    HWND grandchild = MakeChild(child, 8, RECT{0, 0, 10, 10});
    // WS_POPUP with main as the last argument makes this an owned top-level window and not a
    // child, so it is outside the parent-child chain.
    HWND owned = MakeTopLevel(u"Owned", WS_VISIBLE | WS_POPUP, main);
    ClearLog();
    EXPECT_TRUE(DestroyWindow(main));
    // The owned window is finished completely before main gets its first message. In the tree
    // WM_DESTROY goes down (main, child, grandchild) and WM_NCDESTROY comes back up (grandchild,
    // child, main), so a parent still has its children when it is told of its destruction.
    std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {main, WM_DESTROY},       {child, WM_DESTROY},
        {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {main, WM_NCDESTROY}};
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& m : Sequence({WM_DESTROY, WM_NCDESTROY})) got.emplace_back(m.hwnd, m.message);
    EXPECT_EQ(got, expected);
    for (HWND h : {main, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
  });
}

TEST(Windows, CloseRequestDestroysByDefault) {
  automation::Driver d;
  HWND main = d.Run([] { return MakeTopLevel(u"Main"); });
  // WM_CLOSE gets no special handling in the test class, so DefWindowProcW destroys the window.
  // The message is posted, so the window may still exist when Run returns and the test has to
  // wait.
  d.Run([&] { PostMessageW(main, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(d.WaitFor([&] { return !IsWindow(main); }));
}

TEST(Windows, GeometryTreeAndLookups) {
  automation::Driver d;
  d.Run([] {
    HWND main = MakeTopLevel(u"Main");
    // From -1 to 241 is 242 pixels, one more than the screen on each side, which puts the side
    // borders out of sight. Without the borders the client area is 242 - 2 = 240 wide and 100 - 2
    // = 98 high.
    HWND bordered = MakeChild(main, 4, RECT{-1, 0, 241, 100}, WS_VISIBLE | WS_BORDER);
    HWND second = MakeChild(main, 5, RECT{10, 200, 60, 220});
    RECT r;
    GetWindowRect(bordered, &r);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.top, user::kTaskbarHeight);
    GetClientRect(bordered, &r);
    EXPECT_EQ(r.right, 240);   // one pixel of border on each side
    EXPECT_EQ(r.bottom, 98);
    POINT p{0, 0};
    // The client origin lies one border pixel inside the window: -1 + 1 = 0 across, and one pixel
    // below the window's top.
    ClientToScreen(bordered, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, user::kTaskbarHeight + 1);
    // The last child created is at the top of the z-order.
    EXPECT_EQ(GetWindow(main, GW_CHILD), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), bordered);
    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored and only the z-order changes,
    // which leaves bordered as the first child.
    SetWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(main, GW_CHILD), bordered);
    EXPECT_EQ(GetDlgItem(main, 5), second);
    EXPECT_EQ(GetDlgCtrlID(bordered), 4);
    EXPECT_EQ(GetParent(bordered), main);
    // Only the exact class and title find a window.
    EXPECT_EQ(FindWindowW(u"LogWindow", u"Main"), main);
    EXPECT_EQ(FindWindowW(u"LogWindow", u"main"), nullptr);
    EXPECT_EQ(FindWindowW(u"LOGWINDOW", u"Main"), nullptr);
    EXPECT_EQ(FindWindowW(u"LogWindow", u"Main "), nullptr);
  });
}

TEST(Windows, MoveAndSizeSendSizeMessages) {
  automation::Driver d;
  d.Run([] {
    HWND main = MakeTopLevel(u"Main");
    ClearLog();
    // The size differs from the default one, so one WM_SIZE is due, with the client width in the
    // low word and the height in the high word. The class has no border here, so these equal the
    // window's size.
    MoveWindow(main, 0, 26, 240, 268, FALSE);
    auto sizes = Received(main, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 240);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 268);
    // The same rectangle again must send nothing, so the count stays at 1.
    MoveWindow(main, 0, 26, 240, 268, FALSE);
    EXPECT_EQ(Received(main, WM_SIZE).size(), 1u);
  });
}

TEST(Windows, ScreenChangeResizesFullWindowsThenResetsEveryTopLevelWindow) {
  automation::Driver d;
  HWND main = d.Run([] {
    HWND h = MakeTopLevel(u"Main");
    MoveWindow(h, 0, 26, 240, 294 - 26, FALSE);   // the program leaves room for a menu bar
    return h;
  });
  d.Run([&] {
    ClearLog();
    // The window ends at 294, 26 pixels above the bottom of the 320-pixel screen, and spans its
    // full width. On 480 x 640 it keeps those distances: the right edge goes to 480 and the bottom
    // to 640 - 26 = 614.
    user::SetScreenSize(SIZE{480, 640});
    auto resets = Received(main, WM_SETTINGCHANGE);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].wParam, static_cast<WPARAM>(SETTINGCHANGE_RESET));
    // The resize came first, so the reset sees the new size.
    auto sizes = Received(main, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.right, 480);
    EXPECT_EQ(r.bottom, 640 - 26);
  });
}

// A window that does not span the screen keeps its size and is moved back
// onto a smaller screen; one that spanned it keeps its distance to each edge.
TEST(Windows, ScreenChangeBringsEveryTopLevelWindowOntoTheScreen) {
  automation::Driver d;
  d.Run([] {
    HWND corner = MakeTopLevel(u"Corner", WS_VISIBLE | WS_POPUP);
    // Occupies 180 to 230 across and 250 to 310 down, wholly outside the new 160 x 160 screen. It
    // keeps its 50 x 60 size and is moved just far enough: left 160 - 50 = 110, top 160 - 60 =
    // 100.
    MoveWindow(corner, 180, 250, 50, 60, FALSE);
    HWND beyond = MakeTopLevel(u"Beyond", WS_VISIBLE | WS_POPUP);
    // The right edge is at 241, one past 240, and the bottom at 295, 25 above 320. Keeping both
    // distances on the smaller screen gives 160 + 1 = 161 and 160 - 25 = 135, while left and top
    // stay as they are.
    MoveWindow(beyond, -1, 26, 242, 269, FALSE);   // one pixel past the left, right and a menu bar's top
    user::SetScreenSize(SIZE{160, 160});
    RECT r;
    GetWindowRect(corner, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{110, 100, 160, 160}));
    GetWindowRect(beyond, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{-1, 26, 161, 135}));
  });
}

TEST(Windows, SubclassingChainsToThePreviousProcedure) {
  // Static, because the replacement procedure must be a lambda without captures to convert to a
  // WNDPROC.
  static WNDPROC previous = nullptr;
  static int seenBySubclass = 0;
  automation::Driver d;
  d.Run([] {
    HWND main = MakeTopLevel(u"Main");
    previous = reinterpret_cast<WNDPROC>(SetWindowLongW(
        main, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
          // Answered here and not passed on, so LogProc never sees WM_APP and the log must hold
          // none. WM_APP + 1 is counted and then chained, so it must show up both in the counter
          // and in the log.
          if (m == WM_APP) return 42;
          if (m == WM_APP + 1) ++seenBySubclass;
          return CallWindowProcW(previous, h, m, w, l);
        })));
    EXPECT_NE(previous, nullptr);
    ClearLog();
    EXPECT_EQ(SendMessageW(main, WM_APP, 0, 0), 42);
    SendMessageW(main, WM_APP + 1, 5, 6);
    EXPECT_EQ(seenBySubclass, 1);
    auto passedOn = Received(main, WM_APP + 1);
    ASSERT_EQ(passedOn.size(), 1u);
    EXPECT_EQ(passedOn[0].wParam, 5u);
    EXPECT_TRUE(Received(main, WM_APP).empty());
    // Reading the procedure back must now give the replacement, not the one it chains to.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongW(main, GWL_WNDPROC)) != previous, true);
  });
}
