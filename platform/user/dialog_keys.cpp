// The dialog keyboard: Tab and Shift-Tab through the tab stops, Enter for the
// default button, Escape for IDCANCEL. IsDialogMessageW is the filter of
// every modal dialog's loop and of programs that run modeless dialogs.
#include <windows.h>

#include "user/dialog_scroll.h"
#include "user/dialog_window.h"
#include "user/window.h"

namespace tivvel::user {
namespace {

// The control's own style bits: while the dialog itself is still hidden
// (WM_INITDIALOG) its controls count as shown.
bool IsTabStop(HWND control) {
  const LONG_PTR style = GetWindowLongW(control, GWL_STYLE);
  return (style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE);
}

bool IsPushButton(UINT code) { return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

// The button Enter presses: the focused push button, else the default
// button (DM_GETDEFID, which falls back to the BS_DEFPUSHBUTTON control),
// else IDOK.
int EnterTarget(HWND dialog, HWND focus, UINT focusCode) {
  if (focus != dialog && IsPushButton(focusCode)) return GetDlgCtrlID(focus);
  const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(def) == DC_HASDEFID) return LOWORD(def);
  return IDOK;
}

// A control the keys move to comes into view.
void MoveFocus(HWND dialog, HWND next) {
  SetFocus(next);
  ScrollIntoView(dialog, next);
}

void PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace
}  // namespace tivvel::user

using namespace tivvel::user;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!dialog || !IsWindow(dialog)) return nullptr;
  HWND first = GetWindow(dialog, GW_CHILD);
  if (!first) return nullptr;
  // Walk the children in order, round from the control (or from the start).
  HWND stops[2] = {nullptr, nullptr};  // the first and the last tab stop
  HWND before = nullptr, after = nullptr;
  bool passed = false;
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == control) {
      passed = true;
      continue;
    }
    if (!IsTabStop(c)) continue;
    if (!stops[0]) stops[0] = c;
    stops[1] = c;
    if (!passed) before = c;
    else if (!after) after = c;
  }
  const bool known = control && passed;
  if (!previous) {
    if (known && after) return after;
    return stops[0] ? stops[0] : control;
  }
  if (known && before) return before;
  return stops[1] ? stops[1] : control;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!dialog || !msg || !IsWindow(dialog) || !IsDescendant(dialog, msg->hwnd)) return FALSE;

  if (msg->message == WM_KEYDOWN) {
    HWND focus = msg->hwnd;
    const UINT code = focus == dialog
                          ? 0
                          : static_cast<UINT>(SendMessageW(focus, WM_GETDLGCODE, msg->wParam,
                                                           reinterpret_cast<LPARAM>(msg)));
    if (!(code & DLGC_WANTALLKEYS)) {
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          if (HWND next = GetNextDlgTabItem(dialog, focus == dialog ? nullptr : focus,
                                            GetKeyState(VK_SHIFT) < 0))
            MoveFocus(dialog, next);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          // The device's direction pad walks controls that have no use for
          // arrows (buttons) the way Tab and Shift-Tab do.
          if (code & DLGC_WANTARROWS) break;
          const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          if (HWND next = GetNextDlgTabItem(dialog, focus == dialog ? nullptr : focus, back))
            MoveFocus(dialog, next);
          return TRUE;
        }
        case VK_RETURN:
          PressButton(dialog, EnterTarget(dialog, focus, code));
          return TRUE;
        case VK_ESCAPE:
          PressButton(dialog, IDCANCEL);
          return TRUE;
        default:
          break;
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}
