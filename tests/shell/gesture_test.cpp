// Tap-and-hold recognition: recognised after the stylus is held still, not
// for a tap, a drag or a call without the stylus down; the stylus's own
// input stays for the window under it; other messages are handled meanwhile.
#include <aygshell.h>
#include <gtest/gtest.h>

#include <optional>

#include "automation/driver.h"
#include "shell/classes.h"
#include "shell/stylus.h"

using namespace tivvel;

namespace {

constexpr UINT kProbe = WM_APP + 1;

struct Record {
  std::optional<DWORD> result;      // the last SHRecognizeGesture result
  bool waiting = false;             // inside SHRecognizeGesture
  bool probeWhileWaiting = false;   // a posted message was handled meanwhile
  bool feedbackWhileWaiting = false;
  bool liftAfterResult = false;     // the stylus's lift reached the window afterwards
  bool moveAfterResult = false;
  std::optional<NMRGINFO> notified;
  bool quitWhileWaiting = false;    // the probe asks the loop to end
};
Record record;

DWORD Recognise(HWND hwnd, LPARAM point) {
  PostMessageW(hwnd, kProbe, 0, 0);
  SHRGINFO info{};
  info.cbSize = 20;   // the device's size, not ours
  info.hwndClient = hwnd;
  info.ptDown = POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  info.dwFlags = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_USERDATA));
  record.waiting = true;
  DWORD result = SHRecognizeGesture(&info);
  record.waiting = false;
  record.result = result;
  return result;
}

// Like the program's task list: tap-and-hold is checked on the stylus's press.
LRESULT CALLBACK HoldableProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      Recognise(hwnd, lParam);
      return 0;
    case WM_KEYDOWN:
      Recognise(hwnd, MAKELPARAM(10, 10));
      return 0;
    case kProbe:
      if (record.waiting) {
        record.probeWhileWaiting = true;
        HWND feedback = FindWindowW(shell::kGestureFeedbackClassName, nullptr);
        record.feedbackWhileWaiting = feedback && IsWindowVisible(feedback);
        if (record.quitWhileWaiting) PostQuitMessage(7);
      }
      return 0;
    case WM_LBUTTONUP:
      record.liftAfterResult = record.result.has_value();
      return 0;
    case WM_MOUSEMOVE:
      record.moveAfterResult = record.result.has_value();
      return 0;
    case WM_NOTIFY:
      record.notified = *reinterpret_cast<const NMRGINFO*>(lParam);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A top-level window filling the work area with a child list (id 4) in its
// upper part, both recognising gestures; the child with the given flags.
HWND MakeList(DWORD flags) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HoldableProc;
  wc.lpszClassName = u"Holdable";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"Holdable", u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  HWND list = CreateWindowExW(0, u"Holdable", u"", WS_CHILD | WS_VISIBLE, 0, 0, 240, 200, main,
                              reinterpret_cast<HMENU>(4), nullptr, nullptr);
  SetWindowLongW(list, GWL_USERDATA, static_cast<LONG_PTR>(flags));
  SetFocus(list);
  return list;
}

bool FeedbackShown() { return FindWindowW(shell::kGestureFeedbackClassName, nullptr) != nullptr; }

void Post(kernel::InputEvent::Kind kind, int x, int y) { test::PostStylus(kind, POINT{x, y}); }

}  // namespace

TEST(Gesture, HoldingTheStylusStillIsRecognised) {
  automation::Driver d;
  d.Run([] { MakeList(SHRG_RETURNCMD); });
  d.Hold(100, 100);
  d.Run([] {
    EXPECT_EQ(record.result, DWORD{GN_CONTEXTMENU});
    // While it waited, posted messages were handled and the ring was shown.
    EXPECT_TRUE(record.probeWhileWaiting);
    EXPECT_TRUE(record.feedbackWhileWaiting);
    EXPECT_FALSE(FeedbackShown());
    EXPECT_TRUE(record.liftAfterResult);
  });
}

TEST(Gesture, SmallWanderingStillCountsAsHolding) {
  automation::Driver d;
  d.Run([] { MakeList(SHRG_RETURNCMD); });
  Post(kernel::InputEvent::Kind::StylusDown, 100, 100);
  Post(kernel::InputEvent::Kind::StylusMove, 102, 101);
  Post(kernel::InputEvent::Kind::StylusMove, 99, 103);
  ASSERT_TRUE(d.WaitFor([] { return record.result.has_value(); }));
  Post(kernel::InputEvent::Kind::StylusUp, 99, 103);
  d.WaitIdle();
  d.Run([] {
    EXPECT_EQ(record.result, DWORD{GN_CONTEXTMENU});
    EXPECT_TRUE(record.liftAfterResult);
  });
}

TEST(Gesture, ATapOrADragIsNoGestureAndKeepsItsInputForTheWindow) {
  automation::Driver d;
  d.Run([] { MakeList(SHRG_RETURNCMD); });
  d.Tap(100, 100);
  d.Run([] {
    EXPECT_EQ(record.result, DWORD{0});
    EXPECT_TRUE(record.liftAfterResult);
    EXPECT_FALSE(FeedbackShown());
    record = Record{};
  });
  d.Drag(100, 100, 160, 100);
  d.Run([] {
    EXPECT_EQ(record.result, DWORD{0});
    EXPECT_TRUE(record.moveAfterResult);
    EXPECT_TRUE(record.liftAfterResult);
  });
}

TEST(Gesture, WithoutTheStylusDownTheAnswerIsNoGestureAtOnce) {
  automation::Driver d;
  d.Run([] { MakeList(SHRG_RETURNCMD); });
  d.Key("Enter");
  d.Run([] {
    EXPECT_EQ(record.result, DWORD{0});
    EXPECT_FALSE(record.probeWhileWaiting);   // no waiting loop ran
    SHRGINFO none{};
    EXPECT_EQ(SHRecognizeGesture(&none), 0u);
    EXPECT_EQ(SHRecognizeGesture(nullptr), 0u);
  });
}

TEST(Gesture, NotifyParentSendsTheParentTheGesture) {
  automation::Driver d;
  HWND list = d.Run([] { return MakeList(SHRG_NOTIFYPARENT); });
  d.Hold(50, 60);
  d.Run([&] {
    EXPECT_EQ(record.result, DWORD{GN_CONTEXTMENU});
    ASSERT_TRUE(record.notified.has_value());
    EXPECT_EQ(record.notified->hdr.code, UINT{GN_CONTEXTMENU});
    EXPECT_EQ(record.notified->hdr.hwndFrom, list);
    EXPECT_EQ(record.notified->hdr.idFrom, 4u);
    EXPECT_EQ(record.notified->ptAction.x, 50);
    EXPECT_EQ(record.notified->ptAction.y, 60);
  });
}

TEST(Gesture, AQuitMessageEndsTheWaitAndReachesTheOuterLoop) {
  automation::Driver d;
  d.Run([] {
    MakeList(SHRG_RETURNCMD);
    record.quitWhileWaiting = true;
  });
  d.Hold(100, 100);
  EXPECT_EQ(d.WaitExit(), 7);
  d.Run([] {
    EXPECT_EQ(record.result, DWORD{0});
    EXPECT_FALSE(FeedbackShown());
  });
}
