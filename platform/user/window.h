// The window system's windows as the modules above it see them: by handle,
// through these functions (the struct of a window is user/window_object.h,
// the window system's own). UI-thread data: only the thread that created a
// window reads or changes it; other threads reach a window only through its
// message queue (PostMessageW, SendMessageW).
#pragma once
#include <string>
#include <vector>
#include <windows.h>

namespace tivvel::user {

// Top-level windows of this process in z-order, topmost first (topmost-styled
// windows ahead of the others).
std::vector<HWND> TopLevelWindows();
// Every window of this process, parents before children.
std::vector<HWND> AllWindows();

// Handles are device-wide: they name the process that made the window.
// A foreign handle names another process (its windows are reached through
// user/remote/remote_window.h); null and this process's handles are not foreign.
int ProcessOfHandle(HWND hwnd);
bool IsForeignHandle(HWND hwnd);
// The first top-level window of this process, topmost first, of exactly
// this class and title (either may be null: any), or null.
HWND FindLocalWindow(LPCWSTR className, LPCWSTR windowName);

// A window's state, read without a message (the window's own thread). For an
// unknown window: false, null, 0 or empty.
bool IsLiveWindow(HWND hwnd);   // known and not being destroyed
HWND ParentOf(HWND hwnd);       // null for a top-level window
HWND OwnerOf(HWND hwnd);        // top-level windows only
DWORD StyleOf(HWND hwnd);
DWORD ExStyleOf(HWND hwnd);
LONG_PTR ControlIdOf(HWND hwnd);
std::u16string TextOf(HWND hwnd);
std::u16string ClassNameOf(HWND hwnd);

HWND TopLevelOf(HWND hwnd);
bool IsDescendant(HWND ancestor, HWND hwnd);   // hwnd == ancestor counts
// Window and client rectangles in screen coordinates.
RECT ScreenRectOf(HWND hwnd);
RECT ScreenClientRectOf(HWND hwnd);
// Visible means this window and all its ancestors have WS_VISIBLE.
bool IsReallyVisible(HWND hwnd);

// Calls the window's procedure (or the dialog manager's for dialogs). Safe if
// the procedure destroys the window.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Marks a window that taps never activate (taskbar, menu bar, popup menus).
void SetNeverActivate(HWND hwnd, bool never);

}  // namespace tivvel::user

namespace tivvel::user {
// The window that stylus input at a screen point goes to: the topmost visible
// top-level window there, then its topmost visible child down the tree
// (with enabledOnly, disabled children are passed over).
HWND HitTest(POINT screenPoint, bool enabledOnly);
}  // namespace tivvel::user
