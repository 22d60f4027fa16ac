// The device's screen: its size in device pixels and the areas the shell
// keeps for itself (the taskbar along the top, the menu bar along the bottom).
#pragma once
#include <windows.h>
#include "gdi/look.h"

namespace tivvel::device {

using gdi::look::kMenuBarHeight;
using gdi::look::kTaskbarHeight;

SIZE ScreenSize();
// Changes the screen size: top-level windows that filled the old work area
// are resized to the new one, then every top-level window gets
// WM_SETTINGCHANGE with SETTINGCHANGE_RESET. UI thread only.
void SetScreenSize(SIZE size);
// The screen below the taskbar: where CW_USEDEFAULT places a top-level window.
RECT WorkArea();

}  // namespace tivvel::device
