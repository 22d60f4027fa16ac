#include "shell/input_panel.h"

#include <aygshell.h>

#include "user/window.h"

namespace tivvel::shell {
namespace {
bool panelUp = false;
}

bool InputPanelUp() { return panelUp; }
void SetInputPanelUp(bool up) { panelUp = up; }

}  // namespace tivvel::shell

using namespace tivvel::shell;

BOOL SHSipPreference(HWND hwnd, int state) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  switch (state) {
    case SIP_UP:
    case SIP_INPUTDIALOG:
      SetInputPanelUp(true);
      return TRUE;
    case SIP_DOWN:
    case SIP_FORCEDOWN:
      SetInputPanelUp(false);
      return TRUE;
    case SIP_UNCHANGED:
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

// The program's window keeps in info what it had when it lost the
// activation (its focus window, the panel), and gets both back when it is
// active again: after a dialog closes, typing goes where it went before.
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && focus != hwnd && tivvel::user::IsDescendant(hwnd, focus)) info->hwndLastFocus = focus;
    info->fSipUp = InputPanelUp();
    info->fSipOnDeactivation = InputPanelUp();
    info->fActive = 0;
    return TRUE;
  }
  info->fActive = 1;
  SetInputPanelUp(info->fSipUp);
  HWND last = info->hwndLastFocus;
  if (last && IsWindow(last) && tivvel::user::IsDescendant(hwnd, last) && IsWindowEnabled(last)) SetFocus(last);
  return TRUE;
}

BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  // A change of the panel by the user is the window's new preference.
  if (wParam == SPI_SETSIPINFO && info->fActive) info->fSipUp = InputPanelUp();
  return TRUE;
}
