// Activation, focus and capture: which top-level window is active, which
// window takes keys and which one holds the stylus. UI thread only.
#pragma once
#include <functional>
#include <windows.h>

namespace tivvel::user {

// Makes hwnd (a top-level window) the active one: WM_ACTIVATE(WA_INACTIVE)
// to the old one first, then WM_ACTIVATE(how) to it; raises it above the
// others. Does nothing for a disabled or never-activated window.
void ActivateWindow(HWND hwnd, WORD how);
// hwnd has just been hidden or is going away: if it was active, its owner
// (when usable) or the next top-level window becomes active.
void ActivateAfterHiding(HWND hwnd);
// hwnd is about to be destroyed: capture and focus inside it are released,
// and activation moves on if it was active.
void PrepareFocusForDestroy(HWND hwnd);
// hwnd is gone: forget every reference to it.
void ForgetWindowFocus(HWND hwnd);

// The device's foreground: whether this process's screen is in front. The
// foreground window is the active window while it is. A process comes to
// the front with its first activated window and with SetForegroundWindow;
// the display back-end calls SetProcessInFront when its desktop window gains
// or loses the desktop's input focus, and `tivvel-spy foreground none` steps
// back. When the device has several processes (user/remote/foreground.h), only
// one is in front at a time, and GetForegroundWindow answers for the device.
void SetProcessInFront(bool inFront);
bool IsProcessInFront();

// Called after the active window changed, or its title did (the taskbar
// shows it).
void AddActivationObserver(std::function<void()> observer);
// hwnd's title changed: the observers hear of it when hwnd is active.
void NotifyTitleChanged(HWND hwnd);

}  // namespace tivvel::user
