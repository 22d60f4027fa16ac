// The window system's own view of a window. UI-thread data: only the thread
// that created a window reads or changes it; other threads reach a window only
// through its message queue (PostMessageW, SendMessageW).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>
#include "user/window_state.h"

namespace tivvel::user {

class MessageQueue;

struct WindowClass {
  std::u16string name;
  WNDCLASSW wc{};        // lpszClassName points into name
  bool system = false;   // a class of the device, usable by every instance
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<const WindowClass> windowClass;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;   // null for a top-level window
  HWND owner = nullptr;    // top-level windows only
  std::vector<HWND> children;   // z-order, topmost first
  RECT rect{};             // in the parent's client coordinates (the screen's for top-level windows)
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::map<int, LONG_PTR> extraValues;   // SetWindowLongW at offsets within cbWndExtra
  std::u16string text;
  std::unique_ptr<WindowState> state;
  MessageQueue* queue = nullptr;
  bool destroying = false;
  bool neverActivate = false;   // shell windows: taps do not activate them
  // Painting bookkeeping: the part of the client area that must be redrawn.
  RECT invalid{};
  bool needsPaint = false;
  bool needsErase = false;
};

// The window behind a handle, or null (unknown, destroyed). The pointer stays
// valid while the shared_ptr is held, even across the window's destruction.
std::shared_ptr<Window> FindWindowObject(HWND hwnd);
Window* WindowOf(HWND hwnd);   // same, for short uses on the window's own thread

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

HWND TopLevelOf(HWND hwnd);
bool IsDescendant(HWND ancestor, HWND hwnd);   // hwnd == ancestor counts
// Client rectangle of w relative to its window rectangle (the non-client
// insets: border, caption, scroll bar).
RECT ClientAreaInWindow(const Window& w);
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
