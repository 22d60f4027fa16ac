/*
 * Keeps the active window, the focus and the mouse capture of this process in one shared state,
 * and sends the window messages that go with each change. The state is written before a window
 * procedure is called, so a handler that asks or moves things on sees the new values; callers then
 * look at the state again before going on. SetFocus and the activation calls all pass through
 * ActivateWindow, while hiding and destroying pass through ActivateAfterHiding, which picks a
 * successor. Observers hear of changes in activation, of the process coming to the front or
 * leaving it, and of the active window's title.
 */
#include "user/focus.h"

#include <algorithm>
#include <vector>

#include "user/remote/foreground.h"
#include "user/remote/remote_window.h"
#include "user/message_queue.h"
#include "user/window_object.h"

namespace tivvel::user {
namespace {

struct FocusState {
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  bool inFront = true;
  // While this is false, inFront is only an assumption that nobody has been told of; the first
  // activation then reports it. If SetProcessInFront(false) came earlier, activation leaves the
  // process at the back.
  bool everInFront = false;
  std::vector<std::function<void()>> observers;
};

FocusState& State() {
  static FocusState state;
  return state;
}

// Visibility is not checked here; ActivateAfterHiding tests it separately when it looks for a
// successor.
bool CanActivate(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w && !w->parent && !w->destroying && !(w->style & WS_DISABLED) && !w->neverActivate;
}

// This process comes to the device's front or steps back; the device-wide
// record follows when the process shares its device with others.
void SetInFront(FocusState& s, bool inFront) {
  s.inFront = inFront;
  s.everInFront = s.everInFront || inFront;
  user::NoteInFront(inFront);
}

// Observers run in the order they were added and must not add another from inside the call, as
// that could reallocate the vector being walked.
void NotifyObservers() {
  for (auto& o : State().observers) o();
}

// Owned windows stay above their owner.
void RaiseWithOwned(HWND hwnd) {
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Collected before any is raised, since raising changes the order being read. With A above B, B
  // is raised first and A last, so A ends on top again.
  std::vector<HWND> owned;
  for (HWND h : TopLevelWindows()) {
    Window* w = WindowOf(h);
    if (w && w->owner == hwnd && (w->style & WS_VISIBLE)) owned.push_back(h);
  }
  // TopLevelWindows is topmost first: raise from the back so the order holds.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) RaiseWithOwned(*it);
}

void KillFocusIfInside(HWND top) {
  FocusState& s = State();
  if (s.focus && IsDescendant(top, s.focus)) {
    HWND old = s.focus;
    s.focus = nullptr;
    CallWindowProcedure(old, WM_KILLFOCUS, 0, 0);
  }
}

}  // namespace

void ActivateWindow(HWND hwnd, WORD how) {
  FocusState& s = State();
  if (!CanActivate(hwnd)) return;
  if (s.active == hwnd) {
    RaiseWithOwned(hwnd);
    return;
  }
  HWND old = s.active;
  // Set before the messages, so that a dialog restoring its focus from WM_ACTIVATE finds itself
  // active and SetFocus does not activate again.
  s.active = hwnd;
  RaiseWithOwned(hwnd);
  if (old && IsWindow(old)) CallWindowProcedure(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  if (s.active != hwnd) return;   // the old window's handling moved activation on
  // Only after WA_INACTIVE: the dialog manager reads GetFocus while handling it to remember the
  // control for its return.
  if (old) KillFocusIfInside(old);
  CallWindowProcedure(hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
  // A program just started comes up in front with its first window.
  if (s.inFront && !s.everInFront) SetInFront(s, true);
  NotifyObservers();
}

void ActivateAfterHiding(HWND hwnd) {
  FocusState& s = State();
  if (s.active != hwnd) return;
  Window* w = WindowOf(hwnd);
  HWND next = nullptr;
  // The owner goes before windows higher in the order, but only if enabled; this is why a modal
  // run enables its owner before hiding the dialog.
  if (w && w->owner && CanActivate(w->owner) && IsReallyVisible(w->owner)) {
    next = w->owner;
  } else {
    for (HWND h : TopLevelWindows())
      if (h != hwnd && CanActivate(h) && IsReallyVisible(h)) {
        next = h;
        break;
      }
  }
  if (next) {
    // The hidden window is still recorded as active, so ActivateWindow sends it WA_INACTIVE and
    // takes its focus.
    ActivateWindow(next, WA_ACTIVE);
    return;
  }
  s.active = nullptr;
  KillFocusIfInside(hwnd);
  CallWindowProcedure(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  NotifyObservers();
}

// Needs a live window, as its record is read unchecked. The focus test at the end catches what
// activation did not clear, such as a focused child destroyed on its own.
void PrepareFocusForDestroy(HWND hwnd) {
  FocusState& s = State();
  if (s.capture && IsDescendant(hwnd, s.capture)) ReleaseCapture();
  if (!WindowOf(hwnd)->parent) ActivateAfterHiding(hwnd);
  if (s.focus && IsDescendant(hwnd, s.focus)) {
    HWND old = s.focus;
    s.focus = nullptr;
    CallWindowProcedure(old, WM_KILLFOCUS, 0, 0);
  }
}

// Clears exact matches without sending messages.
void ForgetWindowFocus(HWND hwnd) {
  FocusState& s = State();
  if (s.active == hwnd) s.active = nullptr;
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.capture == hwnd) s.capture = nullptr;
}

void SetProcessInFront(bool inFront) {
  SetInFront(State(), inFront);
  NotifyObservers();
}

bool IsProcessInFront() { return user::InFrontOnDevice(State().inFront); }

void AddActivationObserver(std::function<void()> observer) { State().observers.push_back(std::move(observer)); }

void NotifyTitleChanged(HWND hwnd) {
  // Without the null test, a null handle would match when no window is active.
  if (hwnd && hwnd == State().active) NotifyObservers();
}

}  // namespace tivvel::user

using namespace tivvel::user;

HWND SetFocus(HWND hwnd) {
  FocusState& s = State();
  HWND old = s.focus;
  if (!hwnd) {
    if (old) {
      s.focus = nullptr;
      CallWindowProcedure(old, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  Window* w = WindowOf(hwnd);
  if (!w || w->destroying || (w->style & WS_DISABLED) || w->queue != &MessageQueue::Current()) return nullptr;
  HWND top = TopLevelOf(hwnd);
  if (s.active != top) {
    ActivateWindow(top, WA_ACTIVE);
    // Activation may have cleared or moved the focus, so it is read again. Going from a control in
    // one window to one in another thus usually returns null, the first having already had its
    // WM_KILLFOCUS.
    old = s.focus;
    if (!IsWindow(hwnd)) return nullptr;
  }
  if (s.focus == hwnd) return old;
  s.focus = hwnd;
  if (old && IsWindow(old)) CallWindowProcedure(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; this window is then not told it
  // has it.
  if (s.focus == hwnd) CallWindowProcedure(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus(void) { return State().focus; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = State().active;
  HWND top = TopLevelOf(hwnd);
  if (!top) return nullptr;
  ActivateWindow(top, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow(void) { return State().active; }

HWND GetForegroundWindow(void) {
  if (IsProcessInFront()) return State().active;
  return tivvel::user::ForegroundWindowElsewhere();
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (IsForeignHandle(hwnd)) return tivvel::user::SetRemoteForegroundWindow(hwnd);
  auto value = reinterpret_cast<uintptr_t>(hwnd);
  // The lowest bit of the handle is a flag, not part of it: 0x1235 means window 0x1234 with
  // ownedFirst set.
  bool ownedFirst = value & 1;
  hwnd = reinterpret_cast<HWND>(value & ~uintptr_t{1});
  HWND target = TopLevelOf(hwnd);
  if (!target) return FALSE;
  if (ownedFirst) {
    // The topmost visible window owned, directly or not, by the target.
    for (bool found = true; found;) {
      // Each pass goes one owner level down. If the target owns a dialog that owns a message box,
      // two passes reach the box and a third finds nothing and stops.
      found = false;
      for (HWND h : TopLevelWindows()) {
        Window* w = WindowOf(h);
        if (w && w->owner == target && IsReallyVisible(h) && !w->neverActivate) {
          target = h;
          found = true;
          break;
        }
      }
    }
  }
  SetInFront(State(), true);
  ActivateWindow(target, WA_ACTIVE);
  // Needed even after ActivateWindow, which notifies nobody when the target was already active.
  NotifyObservers();
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  FocusState& s = State();
  HWND old = s.capture;
  if (hwnd && !IsWindow(hwnd)) return old;
  s.capture = hwnd;
  if (old && old != hwnd && IsWindow(old)) CallWindowProcedure(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture(void) {
  FocusState& s = State();
  HWND old = s.capture;
  s.capture = nullptr;
  if (old && IsWindow(old)) CallWindowProcedure(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture(void) { return State().capture; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Already in the requested state: no WM_ENABLE is sent. The return value tells whether the
  // window was disabled before, not whether the call worked.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    FocusState& s = State();
    // Only the window itself loses the focus; a child keeps it, so that the
    // owner of a modal dialog can remember it when it is deactivated.
    if (s.focus == hwnd) SetFocus(nullptr);
    // Unlike the focus, capture is also taken from a child.
    if (s.capture && IsDescendant(hwnd, s.capture)) ReleaseCapture();
  }
  CallWindowProcedure(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w && !(w->style & WS_DISABLED);
}
