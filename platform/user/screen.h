// The device's screen: its size in device pixels and the areas the shell
// keeps for itself (the taskbar along the top, the menu bar along the bottom).
#pragma once
#include <windows.h>

#include <string>

#include "gdi/look.h"

namespace tivvel::user {

using gdi::look::kMenuBarHeight;
using gdi::look::kTaskbarHeight;

// TIVVEL_SCREEN (WxH, see screen_size.h) when set, else 240x320.
SIZE ScreenSize();
// Whether TIVVEL_SCREEN, when set and not empty, names a size the device
// accepts; if not, error says so and gives the accepted range. The process
// entry checks it before the device starts.
bool CheckScreenSetting(std::string& error);
// Changes the screen size: top-level windows that spanned the old work area
// across from its top follow the new one, each edge as far from the work
// area's edge as before; then every top-level window gets WM_SETTINGCHANGE
// with SETTINGCHANGE_RESET (on which dialogs bring themselves onto the new
// screen). UI thread only.
void SetScreenSize(SIZE size);
// The screen below the taskbar: where CW_USEDEFAULT places a top-level window.
RECT WorkArea();

}  // namespace tivvel::user
