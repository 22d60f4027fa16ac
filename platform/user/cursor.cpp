/*
 * Holds one current cursor, shared by all threads, and offers two system cursors whose handles are
 * just the addresses of two static chars. SetCursor swaps the current one, and BusyWheelShown
 * compares it with the wait cursor to tell whether the wheel is due.
 */
#include "user/cursor.h"

#include <atomic>

#include "user/screen.h"
#include "user/display_link.h"
#include "user/paint.h"

namespace tivvel::user {
namespace {

constexpr int kWheelSize = 28;

// The system's cursors: handles that name no object, only themselves.
char arrowCursor, waitCursor;
HCURSOR Handle(char& cursor) { return reinterpret_cast<HCURSOR>(&cursor); }

std::atomic<HCURSOR> current{nullptr};

}  // namespace

bool BusyWheelShown() { return current.load() == Handle(waitCursor); }

// On a screen 1080 wide, left is (1080 - 28) / 2 = 526 and right is 554.
RECT BusyWheelRect(SIZE screen) {
  LONG left = (screen.cx - kWheelSize) / 2;
  LONG top = (screen.cy - kWheelSize) / 2;
  return RECT{left, top, left + kWheelSize, top + kWheelSize};
}

}  // namespace tivvel::user

using namespace tivvel::user;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (instance) return nullptr;
  if (name == IDC_WAIT) return Handle(waitCursor);
  if (name == IDC_ARROW) return Handle(arrowCursor);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = current.exchange(cursor);
  // Redraws only when the wheel appears or disappears; a change between other cursors leaves the
  // screen alone.
  if ((previous == Handle(waitCursor)) != (cursor == Handle(waitCursor))) {
    InvalidateScreenRect(BusyWheelRect(tivvel::user::ScreenSize()));
    PresentScreen();
  }
  return previous;
}

HCURSOR GetCursor(void) { return current.load(); }
