// The window system's own view of a window, for user/ alone: the modules
// above read a window's state through user/window.h. UI-thread data: only
// the thread that created a window reads or changes it.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>
#include "user/window.h"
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

// Client rectangle of w relative to its window rectangle (the non-client
// insets: border, caption, scroll bar).
RECT ClientAreaInWindow(const Window& w);

}  // namespace tivvel::user
