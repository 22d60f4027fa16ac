// Per-window state of the device's own window classes (controls, dialogs,
// menus, shell windows). A class procedure attaches its state on creation;
// the window owns it and frees it after WM_NCDESTROY.
#pragma once
#include <memory>
#include <windows.h>

namespace tivvel::user {

struct WindowState {
  virtual ~WindowState() = default;
};

// Replaces the window's state (null frees it). Ignored for an unknown window.
void SetWindowState(HWND hwnd, std::unique_ptr<WindowState> state);
// The state attached to hwnd, or null. Valid until replaced or the window is gone.
WindowState* GetWindowState(HWND hwnd);

template <class T>
T* StateOf(HWND hwnd) {
  return dynamic_cast<T*>(GetWindowState(hwnd));
}

}  // namespace tivvel::user
