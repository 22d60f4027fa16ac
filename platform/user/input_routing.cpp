/*
 * Turns raw stylus, wheel and key events into window messages at the moment they leave the queue,
 * so capture, focus and activation are those of that moment. One shared state remembers modifiers,
 * stylus position and the last tap; routing updates it, and the key-state calls read it, so they
 * lag behind events still queued. A routed key-down also leaves its characters in the current
 * queue, where TranslateMessage later picks them up and posts them.
 */
#include "user/input_routing.h"

#include <cstdlib>

#include "user/focus.h"
#include "user/message_queue.h"
#include "user/window_object.h"

namespace tivvel::user {
namespace {

constexpr DWORD kDoubleTapMs = 500;
// Screen pixels allowed per axis: after a tap at x = 100, one at 104 can still be a double tap,
// one at 105 cannot.
constexpr int kDoubleTapSlop = 4;

struct InputState {
  UINT modifiers = 0;
  bool stylusDown = false;
  POINT stylusPoint{};
  HWND lastDownWindow = nullptr;
  DWORD lastDownTime = 0;
  POINT lastDownPoint{};
};

InputState& State() {
  static InputState state;
  return state;
}

WPARAM MouseKeys(UINT modifiers, bool button) {
  WPARAM keys = button ? MK_LBUTTON : 0;
  if (modifiers & kernel::kShift) keys |= MK_SHIFT;
  if (modifiers & kernel::kControl) keys |= MK_CONTROL;
  return keys;
}

// Under capture the point can lie left of or above the client area, so each half is a signed
// 16-bit value: x = -3 is packed as 0xFFFD.
LPARAM ClientPoint(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return MAKELPARAM(static_cast<SHORT>(screen.x), static_cast<SHORT>(screen.y));
}

std::optional<MSG> RouteStylus(const kernel::InputEvent& e) {
  InputState& s = State();
  using Kind = kernel::InputEvent::Kind;
  // Moves count only while the stylus is down; there is no hovering.
  if (e.kind == Kind::StylusMove && !s.stylusDown) return std::nullopt;
  HWND target = GetCapture();
  if (!target) target = HitTest(e.point, true);
  if (e.kind == Kind::StylusDown) {
    // The down state and the point are recorded before the checks for a missing or disabled
    // target, so a tap that no window takes still keeps them current.
    s.stylusDown = true;
  } else if (e.kind == Kind::StylusUp) {
    s.stylusDown = false;
  }
  s.stylusPoint = e.point;
  if (!target) return std::nullopt;
  HWND top = TopLevelOf(target);
  Window* topWindow = WindowOf(top);
  if (!topWindow || (topWindow->style & WS_DISABLED)) return std::nullopt;

  UINT message = WM_MOUSEMOVE;
  if (e.kind == Kind::StylusDown) {
    if (top != GetActiveWindow() && !topWindow->neverActivate) {
      ActivateWindow(top, WA_CLICKACTIVE);
      // Activation sends messages whose handlers may destroy the target, so it is checked again
      // before its class is read.
      if (!IsWindow(target)) return std::nullopt;
    }
    Window* w = WindowOf(target);
    bool doubleTap = (w->windowClass->wc.style & CS_DBLCLKS) && s.lastDownWindow == target &&
                     e.time - s.lastDownTime <= kDoubleTapMs &&
                     std::abs(e.point.x - s.lastDownPoint.x) <= kDoubleTapSlop &&
                     std::abs(e.point.y - s.lastDownPoint.y) <= kDoubleTapSlop;
    message = doubleTap ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    // Clearing the window after a double tap makes a quick third tap a plain WM_LBUTTONDOWN that
    // starts a new pair.
    s.lastDownWindow = doubleTap ? nullptr : target;
    s.lastDownTime = e.time;
    s.lastDownPoint = e.point;
  } else if (e.kind == Kind::StylusUp) {
    message = WM_LBUTTONUP;
  }
  return MSG{target, message, MouseKeys(e.modifiers, s.stylusDown), ClientPoint(target, e.point), e.time, e.point};
}

}  // namespace

std::optional<MSG> RouteInput(const kernel::InputEvent& e) {
  InputState& s = State();
  MessageQueue& queue = MessageQueue::Current();
  using Kind = kernel::InputEvent::Kind;
  std::optional<MSG> msg;
  switch (e.kind) {
    case Kind::StylusDown:
    case Kind::StylusMove:
    case Kind::StylusUp:
      s.modifiers = e.modifiers;
      msg = RouteStylus(e);
      break;
    case Kind::Wheel: {
      // The wheel goes to the window under the point, regardless of capture and focus, and its
      // message carries screen coordinates.
      HWND target = HitTest(e.point, true);
      if (target)
        msg = MSG{target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(e.modifiers, s.stylusDown), e.wheelDelta),
                  MAKELPARAM(e.point.x, e.point.y), e.time, e.point};
      break;
    }
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::Char: {
      s.modifiers = e.modifiers;
      HWND target = GetFocus();
      if (!target) target = GetActiveWindow();
      if (!target) break;
      if (e.kind == Kind::KeyDown) {
        msg = MSG{target, WM_KEYDOWN, e.vk, 1, e.time, s.stylusPoint};
        queue.lastKeyDown = MessageQueue::KeyTranslation{target, e.vk, e.time, e.chars};
      } else if (e.kind == Kind::KeyUp) {
        msg = MSG{target, WM_KEYUP, e.vk, static_cast<LPARAM>(0xC0000001u), e.time, s.stylusPoint};
      } else if (!e.chars.empty()) {
        msg = MSG{target, WM_CHAR, e.chars[0], 1, e.time, s.stylusPoint};
      }
      break;
    }
  }
  // Events that no window takes leave the queue's last message time and point as they were.
  if (msg) {
    queue.lastMessageTime = msg->time;
    queue.lastMessagePoint = msg->pt;
  }
  return msg;
}

bool IsStylusDown() { return State().stylusDown; }
POINT StylusPoint() { return State().stylusPoint; }

}  // namespace tivvel::user

using namespace tivvel::user;

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  MessageQueue& queue = MessageQueue::Current();
  auto& key = queue.lastKeyDown;
  // The match on window, key and time ties the characters to this very key-down. They are cleared
  // once posted, so translating the same message twice yields no second set.
  if (key.hwnd != msg->hwnd || key.vk != msg->wParam || key.time != msg->time || key.chars.empty()) return FALSE;
  for (char16_t c : key.chars) PostMessageW(msg->hwnd, WM_CHAR, c, 1);
  key.chars.clear();
  return TRUE;
}

SHORT GetKeyState(int vk) {
  UINT m = State().modifiers;
  bool down = (vk == VK_SHIFT && (m & tivvel::kernel::kShift)) || (vk == VK_CONTROL && (m & tivvel::kernel::kControl)) ||
              (vk == VK_MENU && (m & tivvel::kernel::kAlt)) || (vk == 0x01 && State().stylusDown);
  // Only the high "pressed" bit is reported; there is no toggle bit, and keys not listed above
  // read as 0.
  return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }
