// Keyboard accelerators: key-downs and characters turned into commands.
#include <windows.h>

#include "user/accelerator_table.h"

int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg) {
  if (!hwnd || !msg || !IsWindow(hwnd)) return 0;
  // Works on a copy, so another thread may destroy the table during the loop.
  std::optional<std::vector<ACCEL>> entries = tivvel::user::AcceleratorEntries(table);
  if (!entries) return 0;
  bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  // GetKeyState sets the high bit while a key is down, which makes the SHORT negative.
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : *entries) {
    bool matches;
    if (a.fVirt & FVIRTKEY) {
      // A virtual-key entry needs exactly its modifiers.
      matches = keyDown && a.key == msg->wParam && shift == ((a.fVirt & FSHIFT) != 0) &&
                control == ((a.fVirt & FCONTROL) != 0) && alt == ((a.fVirt & FALT) != 0);
    } else {
      // A character entry compares only the code; its modifier flags are not looked at.
      matches = character && a.key == msg->wParam;
    }
    if (!matches) continue;
    // The 1 in the high word marks the command as coming from an accelerator. Only the first match
    // is sent.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
