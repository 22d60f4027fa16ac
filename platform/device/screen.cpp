/*
 * Keeps the screen's size behind a mutex and makes windows follow when it changes. The size comes
 * from the environment at first use, and readers get a copy. A change stores the new size, then
 * resizes windows, then notifies them.
 */
#include "device/screen.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <aygshell.h>

#include "user/paint.h"
#include "user/window.h"

namespace tivvel::device {
namespace {

SIZE InitialSize() {
  SIZE size{240, 320};
  if (const char* env = std::getenv("TIVVEL_SCREEN")) {
    int w = 0, h = 0;
    if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w >= 120 && h >= 160 && w <= 8192 && h <= 8192) size = SIZE{w, h};
  }
  return size;
}

std::mutex sizeMutex;
SIZE& CurrentSize() {
  static SIZE size = InitialSize();
  return size;
}

RECT WorkAreaFor(SIZE s) { return RECT{0, kTaskbarHeight, s.cx, s.cy}; }

}  // namespace

SIZE ScreenSize() {
  std::lock_guard lock(sizeMutex);
  return CurrentSize();
}

RECT WorkArea() { return WorkAreaFor(ScreenSize()); }

void SetScreenSize(SIZE size) {
  RECT oldWork = WorkArea();
  {
    // Released before any window is touched: a window procedure that calls ScreenSize would
    // otherwise deadlock on this mutex.
    std::lock_guard lock(sizeMutex);
    CurrentSize() = size;
  }
  RECT newWork = WorkAreaFor(size);
  std::vector<HWND> tops = user::TopLevelWindows();
  for (HWND h : tops) {
    RECT r;
    GetWindowRect(h, &r);
    // Windows that filled the old work area (less what the program took off
    // the bottom for the menu bar) follow the screen.
    if (r.left == oldWork.left && r.top == oldWork.top && r.right == oldWork.right) {
      // With the height going from 320 to 400, a window ending at 294 keeps its gap of 26 and ends
      // at 374.
      int bottomGap = oldWork.bottom - r.bottom;
      SetWindowPos(h, nullptr, newWork.left, newWork.top, newWork.right - newWork.left,
                   newWork.bottom - newWork.top - bottomGap, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  user::InvalidateScreenRect(RECT{0, 0, size.cx, size.cy});
  // A handler may destroy windows listed earlier, hence the IsWindow test.
  for (HWND h : tops)
    if (IsWindow(h)) SendMessageW(h, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
}

}  // namespace tivvel::device
