#include "user/screen.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <aygshell.h>

#include "kernel/screen_size.h"
#include "user/paint.h"
#include "user/window.h"

namespace tivvel::user {
namespace {

// TIVVEL_SCREEN, or null when it is unset or empty.
const char* ScreenSettingText() {
  const char* env = std::getenv("TIVVEL_SCREEN");
  return env && *env ? env : nullptr;
}

SIZE InitialSize() {
  // The process entry has refused a bad setting before the device started.
  if (const char* text = ScreenSettingText())
    if (auto size = kernel::ParseScreenSize(text)) return *size;
  return SIZE{240, 320};
}

std::mutex sizeMutex;
SIZE& CurrentSize() {
  static SIZE size = InitialSize();
  return size;
}

RECT WorkAreaFor(SIZE s) { return RECT{0, kTaskbarHeight, s.cx, s.cy}; }

}  // namespace

bool CheckScreenSetting(std::string& error) {
  const char* text = ScreenSettingText();
  if (!text || kernel::ParseScreenSize(text)) return true;
  error = std::string("TIVVEL_SCREEN=") + text + " is not a screen size the device accepts: give WxH, " + kernel::ScreenSizeRange();
  return false;
}

SIZE ScreenSize() {
  std::lock_guard lock(sizeMutex);
  return CurrentSize();
}

RECT WorkArea() { return WorkAreaFor(ScreenSize()); }

void SetScreenSize(SIZE size) {
  RECT oldWork = WorkArea();
  {
    std::lock_guard lock(sizeMutex);
    CurrentSize() = size;
  }
  RECT newWork = WorkAreaFor(size);
  std::vector<HWND> tops = user::TopLevelWindows();
  for (HWND h : tops) {
    RECT r;
    GetWindowRect(h, &r);
    // Windows that spanned the old work area from its top (the program's
    // window, less what it took off the bottom for the menu bar; full-screen
    // dialogs, which may hang off it by their border) follow the screen,
    // each edge as far from the work area's edge as it was. The others keep
    // their size and are moved back onto the screen where they left it;
    // dialogs then fit themselves to it on the WM_SETTINGCHANGE below, the
    // shell's bars place themselves.
    RECT moved = r;
    if (r.top == oldWork.top && r.left <= oldWork.left && r.right >= oldWork.right) {
      moved = RECT{newWork.left - (oldWork.left - r.left), newWork.top, newWork.right + (r.right - oldWork.right),
                   newWork.bottom - (oldWork.bottom - r.bottom)};
    } else {
      OffsetRect(&moved, std::min(LONG{0}, size.cx - r.right), std::min(LONG{0}, size.cy - r.bottom));
      OffsetRect(&moved, std::max(LONG{0}, -moved.left), std::max(LONG{0}, -moved.top));
    }
    if (!EqualRect(&moved, &r))
      SetWindowPos(h, nullptr, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  user::InvalidateScreenRect(RECT{0, 0, size.cx, size.cy});
  for (HWND h : tops)
    if (IsWindow(h)) SendMessageW(h, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
}

}  // namespace tivvel::user
