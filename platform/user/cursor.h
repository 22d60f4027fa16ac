// The wait cursor as the screen shows it: the compositor draws the busy
// wheel over every window while it is set (SetCursor).
#pragma once
#include <windows.h>

namespace tivvel::user {

bool BusyWheelShown();
// Where the wheel goes on a screen of this size: its middle.
RECT BusyWheelRect(SIZE screen);

}  // namespace tivvel::user
