// Input: routing when taken out of the queue, taps, capture, double taps,
// activation and focus.
#include <gtest/gtest.h>

#include "automation/driver.h"
#include "user/message_log.h"
#include "user/modal_loop.h"

using namespace tivvel;
using namespace tivvel::test;
using tivvel::user::RunModalLoop;

namespace {

HWND list = nullptr;
HWND popupEdit = nullptr;

// Like a list whose typed character opens a dialog with an edit box.
LRESULT CALLBACK OpensPopupOnChar(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  MessageLog().push_back(LoggedMessage{hwnd, m, w, l});
  if (m == WM_CHAR) {
    HWND popup = MakeTopLevel(u"Popup", WS_VISIBLE | WS_POPUP, hwnd);
    popupEdit = MakeChild(popup, 1, RECT{0, 0, 100, 20});
    SetFocus(popupEdit);
    RunModalLoop([&] { return !IsWindow(popup); });
    return 0;
  }
  return DefWindowProcW(hwnd, m, w, l);
}

std::u16string CharsReceived(HWND hwnd) {
  std::u16string s;
  for (auto& m : Received(hwnd, WM_CHAR)) s += static_cast<char16_t>(m.wParam);
  return s;
}

}  // namespace

TEST(Input, FastTypingGoesToTheFocusOfTheMomentEachKeyIsTaken) {
  automation::Driver d;
  d.Run([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OpensPopupOnChar;
    wc.lpszClassName = u"OpensPopup";
    RegisterClassW(&wc);
    HWND main = MakeTopLevel(u"Main");
    list = CreateWindowExW(0, u"OpensPopup", u"", WS_CHILD | WS_VISIBLE, 0, 0, 240, 200, main,
                           reinterpret_cast<HMENU>(4), nullptr, nullptr);
    SetFocus(list);
  });
  d.TypeNoWait(u"buy milk");
  d.WaitIdle();
  d.Run([] {
    EXPECT_EQ(CharsReceived(list), u"b");
    EXPECT_EQ(CharsReceived(popupEdit), u"uy milk");
  });
}

TEST(Input, TapsGoToTheTopmostEnabledWindowUnderThePointInClientCoordinates) {
  automation::Driver d;
  HWND main, back, front, disabledChild, disabledTop;
  d.Run([&] {
    main = MakeTopLevel(u"Main");
    back = MakeChild(main, 1, RECT{0, 0, 100, 100});
    front = MakeChild(main, 2, RECT{50, 50, 150, 150});
    disabledChild = MakeChild(main, 3, RECT{0, 200, 100, 250}, WS_VISIBLE | WS_DISABLED);
  });
  struct Case {
    POINT screen;
    HWND* target;
    POINT client;
  } cases[] = {
      {{10, 36}, &back, {10, 10}},         // only the back window there
      {{60, 86}, &front, {10, 10}},        // both: the one created last is on top
      {{10, 236}, &main, {10, 210}},       // a disabled child passes the tap to its parent
      {{200, 300}, &main, {200, 274}},
  };
  for (auto& c : cases) {
    d.Run([] { ClearLog(); });
    d.Tap(c.screen);
    d.Run([&] {
      auto downs = Received(*c.target, WM_LBUTTONDOWN);
      ASSERT_EQ(downs.size(), 1u) << c.screen.x << "," << c.screen.y;
      EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), c.client.x);
      EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), c.client.y);
      EXPECT_EQ(Received(*c.target, WM_LBUTTONUP).size(), 1u);
      EXPECT_EQ(Sequence({WM_LBUTTONDOWN}).size(), 1u);
    });
  }
  // A disabled top-level window (the owner of a modal dialog) takes no taps.
  d.Run([&] {
    disabledTop = MakeTopLevel(u"Disabled");
    EnableWindow(disabledTop, FALSE);
    ClearLog();
  });
  d.Tap(100, 100);
  d.Run([&] { EXPECT_TRUE(Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty()); });
}

TEST(Input, CaptureTakesTheStylusWhereverItGoes) {
  automation::Driver d;
  HWND main, a, b;
  d.Run([&] {
    main = MakeTopLevel(u"Main");
    a = MakeChild(main, 1, RECT{0, 0, 100, 100});
    b = MakeChild(main, 2, RECT{0, 150, 100, 250});
    SetCapture(a);
    ClearLog();
  });
  d.Drag(10, 36, 10, 200);
  d.Run([&] {
    EXPECT_EQ(Received(a, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_FALSE(Received(a, WM_MOUSEMOVE).empty());
    auto ups = Received(a, WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), 200 - 26);
    EXPECT_TRUE(Received(b, WM_LBUTTONUP).empty());
    ReleaseCapture();
    EXPECT_EQ(Received(a, WM_CAPTURECHANGED).size(), 1u);
  });
}

TEST(Input, DoubleTapsOnlyForClassesThatAskForThem) {
  automation::Driver d;
  HWND main, plain;
  d.Run([&] {
    main = MakeTopLevel(u"Main");   // LogWindow has CS_DBLCLKS
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      MessageLog().push_back(LoggedMessage{h, m, w, l});
      return DefWindowProcW(h, m, w, l);
    };
    wc.lpszClassName = u"NoDoubleTaps";
    RegisterClassW(&wc);
    plain = CreateWindowExW(0, u"NoDoubleTaps", u"", WS_CHILD | WS_VISIBLE, 0, 200, 100, 50, main, nullptr,
                            nullptr, nullptr);
    ClearLog();
  });
  d.DoubleTap(120, 100);
  d.DoubleTap(20, 250);
  d.Tap(120, 100);
  d.Tap(120, 100);   // two separate taps are not a double tap
  d.Run([&] {
    EXPECT_EQ(Received(main, WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(Received(main, WM_LBUTTONDOWN).size(), 3u);
    EXPECT_TRUE(Received(plain, WM_LBUTTONDBLCLK).empty());
    EXPECT_EQ(Received(plain, WM_LBUTTONDOWN).size(), 2u);
  });
}

TEST(Input, ActivationAndFocus) {
  automation::Driver d;
  HWND main, child, dialog, inner;
  d.Run([&] {
    main = MakeTopLevel(u"Main");
    child = MakeChild(main, 4, RECT{0, 0, 100, 100});
    SetFocus(child);
    ClearLog();
    dialog = MakeTopLevel(u"Dialog", WS_VISIBLE | WS_POPUP, main);
    inner = MakeChild(dialog, 1, RECT{0, 0, 10, 10});
    // The old window hears of its deactivation before the new one of its activation.
    auto activations = Sequence({WM_ACTIVATE});
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].hwnd, main);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(activations[1].hwnd, dialog);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(Received(child, WM_KILLFOCUS).size(), 1u);
    // Focusing a window of another top-level window activates that one.
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), child);
    // With the low bit set, the owned window comes forward instead.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(main) | 1));
    EXPECT_EQ(GetForegroundWindow(), dialog);
    SetForegroundWindow(main);
    EXPECT_EQ(GetForegroundWindow(), main);
    // Keys go to the focus window.
    SetFocus(inner);
    ClearLog();
  });
  d.Key("x");
  d.Run([&] { EXPECT_EQ(CharsReceived(inner), u"x"); });
  // A tap on an inactive top-level window activates it.
  d.Run([&] { SetWindowPos(dialog, nullptr, 0, 26, 100, 100, SWP_NOZORDER); });
  d.Tap(200, 200);
  d.Run([&] { EXPECT_EQ(GetActiveWindow(), main); });
}
