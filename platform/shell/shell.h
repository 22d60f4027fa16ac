// The handheld's shell around the program: the taskbar along the top of the
// screen. Started once per device process on the UI thread, before the
// program's entry runs.
#pragma once
#include <windows.h>

namespace tivvel::shell {

void StartShell();
HWND Taskbar();
// Presses the taskbar's ok button (what `tivvel-spy ok` does): IDOK to the
// foreground dialog that asked for it. False when no ok button is shown.
bool PressOkButton();

}  // namespace tivvel::shell
