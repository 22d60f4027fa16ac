// The BUTTON class: push and default push buttons, check boxes, radio
// buttons and group boxes. A press follows the stylus: the button shows
// pushed while the stylus is down on it (it holds the capture), and clicks
// only when the stylus comes up on it. Space clicks a focused button.
#include "controls/control.h"
#include "controls/control_procs.h"
#include "user/window_state.h"

namespace tivvel::controls {
namespace {

struct ButtonState : user::WindowState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;   // the stylus went down here and is still down
  bool spaceDown = false;  // Space went down here
  HFONT font = nullptr;
};

DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsCheckable(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
         type == BS_AUTORADIOBUTTON;
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT r{};
  GetClientRect(hwnd, &r);
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void SetCheck(HWND hwnd, ButtonState& s, WPARAM check) {
  if (!IsCheckable(TypeOf(hwnd)) || s.check == check) return;
  s.check = check;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// An automatic radio button that is chosen clears the others of its group:
// the siblings from the nearest WS_GROUP at or before it up to the next.
void ClearRadioGroup(HWND hwnd) {
  HWND first = hwnd;
  while (!(StyleOf(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (StyleOf(w) & WS_GROUP)) break;
    if (w == hwnd) continue;
    bool autoRadio = (SendMessageW(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                     (StyleOf(w) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
    if (autoRadio) SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Click(HWND hwnd, ButtonState& s) {
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
      SetCheck(hwnd, s, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTORADIOBUTTON:
      SetCheck(hwnd, s, BST_CHECKED);
      ClearRadioGroup(hwnd);
      break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

LRESULT DialogCode(HWND hwnd) {
  switch (TypeOf(hwnd)) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowState(hwnd, std::make_unique<ButtonState>());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  auto* state = user::StateOf<ButtonState>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  ButtonState& s = *state;
  bool groupBox = TypeOf(hwnd) == BS_GROUPBOX;

  switch (message) {
    case WM_GETDLGCODE:
      return DialogCode(hwnd);

    case WM_LBUTTONDOWN:
      if (groupBox) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      s.tracking = true;
      SetCapture(hwnd);
      SetPushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s.tracking) SetPushed(hwnd, s, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!s.tracking) return 0;
      bool inside = Inside(hwnd, lParam);
      s.tracking = false;
      SetPushed(hwnd, s, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (inside) Click(hwnd, s);
      return 0;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      if (s.tracking) {
        s.tracking = false;
        SetPushed(hwnd, s, false);
      }
      return 0;

    case WM_KEYDOWN:
      if (wParam != VK_SPACE || groupBox) break;
      s.spaceDown = true;
      SetPushed(hwnd, s, true);
      return 0;
    case WM_KEYUP:
      if (wParam != VK_SPACE || !s.spaceDown) break;
      s.spaceDown = false;
      SetPushed(hwnd, s, false);
      Click(hwnd, s);
      return 0;

    case BM_CLICK:
      if (!groupBox && IsWindowEnabled(hwnd)) Click(hwnd, s);
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(s.check);
    case BM_SETCHECK:
      SetCheck(hwnd, s, wParam);
      return 0;
    case BM_GETSTATE:
      return static_cast<LRESULT>(s.check | (s.pushed ? BST_PUSHED : 0) |
                                  (s.focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
      SetPushed(hwnd, s, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      DWORD style = (StyleOf(hwnd) & ~0xFFFFu) | LOWORD(wParam);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }

    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s.focused = message == WM_SETFOCUS;
      if (!s.focused && s.spaceDown) {
        s.spaceDown = false;
        SetPushed(hwnd, s, false);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::controls
